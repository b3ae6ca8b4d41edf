/*
 * Shows message boxes through a replaceable service, the platform's own by default.
 */
#include "vcl/MessageBox.h"

#include "vcl/Application.h"
#include "vcl/Platform.h"
#include "vcl/Service.h"

namespace vcl {
namespace {

ServiceSlot<MessageBoxService, PlatformMessageBoxes> slot;

}  // namespace

void SetMessageBoxService(MessageBoxService* service) { slot.Set(service); }

void MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon) {
    slot.Get().Show(text, caption, icon);
}

void ShowMessage(const std::string& text) {
    // Before the application exists, the caption is empty. ShowMessage shows no icon, unlike the
    // error report's stop icon.
    MessageBox(text, Application ? Application->Title : std::string(), TMsgIcon::None);
}

}  // namespace vcl

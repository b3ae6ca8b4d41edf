/*
 * Shows modal message boxes with an OK button over the owner window, with the stop icon only for
 * TMsgIcon::Stop. PlatformMessageBoxes returns one shared instance.
 */
#include "vcl/MessageBox.h"

#include "rtl/windows/WideText.h"
#include "vcl/Platform.h"
#include "vcl/win/Win.h"

namespace vcl {
namespace {

class SystemMessageBoxes : public MessageBoxService {
public:
    void Show(const std::string& text, const std::string& caption, TMsgIcon icon) override {
        MessageBoxW(win::OwnerWindow(), rtl::WidenShown(text).c_str(), rtl::WidenShown(caption).c_str(),
                    MB_OK | (icon == TMsgIcon::Stop ? MB_ICONSTOP : 0));
    }
};

}  // namespace

MessageBoxService& PlatformMessageBoxes() {
    static SystemMessageBoxes boxes;
    return boxes;
}

}  // namespace vcl

/*
 * Runs file dialogs through a replaceable service, so a test can answer in place of the platform's
 * dialogs.
 */
#include "vcl/Dialogs.h"

#include "vcl/Platform.h"
#include "vcl/Service.h"

namespace vcl {
namespace {

ServiceSlot<FileDialogService, PlatformFileDialogs> slot;

}  // namespace

void SetFileDialogService(FileDialogService* service) { slot.Set(service); }

bool TOpenDialog::Execute() {
    FileDialogRequest request{IsSave(), Title, DefaultExt, FileName, Filter, FilterIndex, Options};
    FileDialogAnswer answer = slot.Get().Run(request);
    // Only an accepted answer with at least one file changes Files, FileName (set to the first
    // file) and FilterIndex; otherwise they keep their values.
    if (!answer.accepted || answer.files.empty()) return false;
    Files = std::move(answer.files);
    FileName = Files.front();
    FilterIndex = answer.filterIndex;
    return true;
}

}  // namespace vcl

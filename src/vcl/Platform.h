#pragma once
// The platform's own services, in place until a test puts its own.

#include "vcl/Dialogs.h"
#include "vcl/LinkOpener.h"
#include "vcl/MessageBox.h"

namespace vcl {

FileDialogService& PlatformFileDialogs();
MessageBoxService& PlatformMessageBoxes();
LinkOpenerService& PlatformLinkOpener();

}  // namespace vcl

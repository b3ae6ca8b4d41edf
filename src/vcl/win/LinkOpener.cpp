#include "vcl/LinkOpener.h"

#include "rtl/windows/WideText.h"
#include "vcl/Platform.h"
#include "vcl/win/Win.h"

#include <shellapi.h>

namespace vcl {
namespace {

// The shell opens the target with its default action, shown normally; what it answers is not
// looked at.
class ShellOpener : public LinkOpenerService {
public:
    void Open(const std::string& target) override {
        ShellExecuteW(win::OwnerWindow(), nullptr, rtl::WidenShown(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

}  // namespace

LinkOpenerService& PlatformLinkOpener() {
    static ShellOpener opener;
    return opener;
}

}  // namespace vcl

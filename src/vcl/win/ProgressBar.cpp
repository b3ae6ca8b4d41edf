#include "vcl/ProgressBar.h"

#include <algorithm>

#include <string>

#include "vcl/win/Accessible.h"

#include <commctrl.h>

namespace vcl {
namespace {

// The bar as assistive technology sees it: a progress bar whose value is how far it is filled, in
// percent. The bar control itself tells of the changes of its position.
class BarAccessible : public win::AccessibleObject {
public:
    using AccessibleObject::AccessibleObject;

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!Control()) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        return win::NumberAnswer(ROLE_SYSTEM_PROGRESSBAR, role);
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!Control()) return CO_E_OBJNOTCONNECTED;
        if (ChildOf(child) != CHILDID_SELF) return E_INVALIDARG;
        PBRANGE range{};
        SendMessageW(Window(), PBM_GETRANGE, FALSE, LPARAM(&range));
        const long long position = SendMessageW(Window(), PBM_GETPOS, 0, 0);
        const long long span = std::max(range.iHigh - range.iLow, 1);
        const long long percent = std::clamp((position - range.iLow) * 100 / span, 0LL, 100LL);
        return win::TextAnswer(std::to_wstring(percent) + L"%", value);
    }
};

win::AccessibleObject* MakeBarAccessible(HWND window, IAccessible* standard) {
    return new BarAccessible(window, standard);
}

THandle MakeBar(TForm* parent) {
    HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, win::ParentWindow(parent),
                               nullptr, win::Instance(), nullptr);
    win::SetAccessibleMaker(bar, MakeBarAccessible);
    return win::HandleOf(bar);
}

}  // namespace

TProgressBar::TProgressBar(TForm* parent) : TControl(parent, MakeBar(parent)) { Show(); }

// The bar's colour message; the background keeps the system's colour.
void TProgressBar::SetBarColor(TColor color) {
    barColor_ = color;
    SendMessageW(win::HwndOf(this), PBM_SETBARCOLOR, 0, LPARAM(win::ColorRef(color)));
}

void TProgressBar::Show() {
    HWND bar = win::HwndOf(this);
    SendMessageW(bar, PBM_SETRANGE32, WPARAM(min_), LPARAM(std::max(max_, min_ + 1)));
    SendMessageW(bar, PBM_SETPOS, WPARAM(max_ > min_ ? std::clamp(position_, min_, max_) : min_), 0);
}

}  // namespace vcl

#include "vcl/ProgressBar.h"

#include <algorithm>

#include "vcl/win/Win.h"

#include <commctrl.h>

namespace vcl {
namespace {

THandle MakeBar(TForm* parent) {
    return win::HandleOf(CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0,
                                         win::ParentWindow(parent), nullptr, win::Instance(), nullptr));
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

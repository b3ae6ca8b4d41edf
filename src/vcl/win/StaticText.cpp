#include "vcl/StaticText.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "rtl/windows/WideText.h"
#include "vcl/Application.h"
#include "vcl/win/Accessible.h"

#include <windowsx.h>

namespace vcl {
namespace {

// A label window of its own class: it paints its caption in its font on the form's colour,
// follows the pointer, reports presses, and, as a tab stop, takes Space and Enter.
struct Label {
    explicit Label(TStaticText* owner) : owner(owner) {}
    TStaticText* owner;
    win::FontHandle font;
    bool over = false;
    bool leftPressed = false;
    bool focused = false;
    bool releasing = false;
    std::optional<bool> toldMeanwhile;  // where the pointer went while a release was handled
};

Label* LabelOf(HWND window) { return reinterpret_cast<Label*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

TShiftState ShiftOf(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    return shift;
}

bool Inside(HWND window, POINT at) {
    RECT area;
    GetClientRect(window, &area);
    return PtInRect(&area, at);
}

bool PointerOver(HWND window) {
    POINT at;
    GetCursorPos(&at);
    return WindowFromPoint(at) == window;
}

// Asks for the leave of a pointer that is over the label.
void Track(HWND window) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
}

void Follow(Label* label, bool over) {
    if (label->releasing) {
        label->toldMeanwhile = over;
        return;
    }
    if (over == label->over) return;
    label->over = over;
    TStaticText* owner = label->owner;
    Dispatch([owner, over] { over ? owner->MouseEnter() : owner->MouseLeave(); });
}

// A disabled label shows its colour darkened, as the Linux one does.
COLORREF TextColor(const TStaticText* owner, bool enabled) {
    const TColor color = const_cast<TStaticText*>(owner)->Font()->Color();
    if (enabled) return win::ColorRef(color);
    return RGB(GetRValue(color) * 100 / 160, GetGValue(color) * 100 / 160, GetBValue(color) * 100 / 160);
}

void Paint(HWND window, Label* label) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    win::Fill(dc, area, win::BackgroundOf(window));
    HGDIOBJ oldFont = SelectObject(dc, label->font.Get());
    SetBkMode(dc, TRANSPARENT);
    const COLORREF color = TextColor(label->owner, IsWindowEnabled(window));
    SetTextColor(dc, color);
    const std::wstring text = rtl::WidenShown(label->owner->Caption());
    DrawTextW(dc, text.c_str(), int(text.size()), &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (label->focused) {
        // The focus shows as a dotted frame around the text, in the text's colour.
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        HPEN pen = CreatePen(PS_DOT, 1, color);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, area.right, std::min<LONG>(area.bottom, metrics.tmHeight + 2));
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    SelectObject(dc, oldFont);
    EndPaint(window, &paint);
}

TMouseButton ButtonOf(UINT message) {
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return TMouseButton::mbRight;
    if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP) return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}

void Press(HWND window, Label* label, UINT message, WPARAM wParam, LPARAM lParam) {
    SetCapture(window);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) label->leftPressed = true;
    TStaticText* owner = label->owner;
    if (owner->OnMouseDown)
        Dispatch([&] {
            owner->OnMouseDown(owner, ButtonOf(message), ShiftOf(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        });
}

// The click and then the mouse-up event run at the release. What the pointer does meanwhile is
// told after both: a click that opens a modal dialog takes the pointer away from the label,
// which is to keep what it shows until the dialog has closed and the mouse-up has run.
void Release(HWND window, Label* label, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    TStaticText* owner = label->owner;
    label->releasing = true;
    if (message == WM_LBUTTONUP) {
        const bool click = label->leftPressed && Inside(window, at);
        label->leftPressed = false;
        if (click) Dispatch([owner] { owner->Click(); });
    }
    if (owner->OnMouseUp) Dispatch([&] { owner->OnMouseUp(owner, ButtonOf(message), ShiftOf(wParam), at.x, at.y); });
    label->releasing = false;
    if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == window) ReleaseCapture();
    const auto told = std::exchange(label->toldMeanwhile, std::nullopt);
    const bool over = (told && *told) || PointerOver(window);
    if (over && GetCapture() != window) Track(window);
    Follow(label, over);
}

// Space and Enter, with no modifier held.
bool IsActivation(WPARAM key) {
    return (key == VK_SPACE || key == VK_RETURN) && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
           GetKeyState(VK_MENU) >= 0;
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    Label* label = LabelOf(window);
    if (!label) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint(window, label);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE: {
            // While a button pressed on the label is held, the label has the pointer's moves
            // and tells the enter and the leave itself as the pointer crosses its edge.
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (GetCapture() == window) {
                Follow(label, Inside(window, at));
            } else {
                Track(window);
                Follow(label, true);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            if (GetCapture() != window) Follow(label, false);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            Press(window, label,
                  message == WM_RBUTTONDBLCLK   ? WM_RBUTTONDOWN
                  : message == WM_MBUTTONDBLCLK ? WM_MBUTTONDOWN
                                                : message,
                  wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            Release(window, label, message, wParam, lParam);
            return 0;
        case WM_CAPTURECHANGED:
            label->leftPressed = label->leftPressed && reinterpret_cast<HWND>(lParam) == window;
            return 0;
        case WM_GETDLGCODE: {
            // Space and Enter are the label's own; the Tab key stays the window's.
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            if (key && key->message == WM_KEYDOWN && IsActivation(key->wParam)) return DLGC_WANTMESSAGE;
            return 0;
        }
        case WM_KEYDOWN:
            if (!IsActivation(wParam)) break;
            if (lParam & (1 << 30)) return 0;  // a key held down clicks once
            [[fallthrough]];
        case win::kDefaultActionMessage:  // an assistive technology's, run as Space and Enter run
            if (IsWindowEnabled(window)) {
                TStaticText* owner = label->owner;
                Dispatch([owner] { owner->Click(); });
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            label->focused = message == WM_SETFOCUS;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete label;
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* LabelClass() {
    static const wchar_t* name = win::WindowClass(L"QuilbyStaticText", LabelProc, CS_DBLCLKS);
    return name;
}

THandle MakeLabel(TForm* parent, TStaticText* owner) {
    HWND window = CreateWindowExW(0, LabelClass(), L"", WS_CHILD, 0, 0, 0, 0, win::ParentWindow(parent), nullptr,
                                  win::Instance(), new Label(owner));
    win::SetAccessibleMaker(window, win::MakeLabelAccessible);
    return win::HandleOf(window);
}

}  // namespace

TStaticText::TStaticText(TForm* parent) : TControl(parent, MakeLabel(parent, this)) {
    font_.OnChange = [this] {
        LabelOf(win::HwndOf(this))->font.Make(font_);
        Resize();
        Invalidate();
    };
    font_.OnChange();
}

// The caption is the window's text too, and the label's accessible name: assistive technology is
// told of each change of it once, and of a caption set again unchanged not at all.
void TStaticText::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    win::SetTextOf(win::HwndOf(this), caption);
    Resize();
    Invalidate();
    win::TellChange(win::HwndOf(this), EVENT_OBJECT_NAMECHANGE);
}

bool TStaticText::MouseOver() const { return LabelOf(win::HwndOf(this))->over; }

void TStaticText::SetTabStop(bool stop) {
    HWND window = win::HwndOf(this);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~LONG_PTR(WS_TABSTOP));
}

void TStaticText::Repaint() {
    InvalidateRect(win::HwndOf(this), nullptr, FALSE);
    UpdateWindow(win::HwndOf(this));
}

void TStaticText::Invalidate() { InvalidateRect(win::HwndOf(this), nullptr, FALSE); }

// The label's width is its text's; its height at least the text's.
void TStaticText::Resize() {
    HWND window = win::HwndOf(this);
    HDC dc = GetDC(window);
    HGDIOBJ oldFont = SelectObject(dc, LabelOf(window)->font.Get());
    const std::wstring text = rtl::WidenShown(caption_);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(window, dc);
    SetWindowPos(window, nullptr, 0, 0, size.cx, std::max<LONG>(Height(), metrics.tmHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MouseCaptured() { return GetCapture() != nullptr; }

}  // namespace vcl

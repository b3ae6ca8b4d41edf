/*
 * Implements the Windows helpers that the platform layer shares. Window text is read and written
 * through wide strings. Fonts are built from TFont attributes, and a window property links each
 * window to its TControl. Window classes are registered here, and one hidden message-only window
 * is created on the first call to MessageWindow and reused after that. That window's procedure
 * passes the id in wParam to TimerTicked for WM_TIMER and to NoticeArrived for kNoticeMessage, so
 * timer ticks and notices reach whichever message loop is running.
 */
#include "vcl/win/Win.h"

#include "rtl/windows/WideText.h"
#include "vcl/Application.h"

namespace vcl::win {

std::string TextOf(HWND window) {
    // The buffer holds one extra wide character for the terminator that GetWindowTextW writes. The
    // resize then keeps only the characters actually copied, so an empty or unreadable text gives
    // an empty string.
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), int(text.size())));
    return rtl::Narrow(text);
}

void SetTextOf(HWND window, const std::string& text) { SetWindowTextW(window, rtl::WidenShown(text).c_str()); }

HFONT MakeFont(const TFont& font) {
    const TFontStyles style = font.Style();
    // A negative height asks for a character height rather than a cell height. A Height of zero or
    // below falls back to 11, so Height 0 gives -11.
    return CreateFontW(-(font.Height() > 0 ? font.Height() : 11), 0, 0, 0, style & fsBold ? FW_BOLD : FW_NORMAL,
                       (style & fsItalic) != 0, (style & fsUnderline) != 0, (style & fsStrikeOut) != 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       rtl::WidenShown(font.Name()).c_str());
}

namespace {

constexpr const wchar_t* kControlProperty = L"QuilbyControl";

}  // namespace

// GetPropW gives null for a window that never got the property, so windows not linked through
// SetControlOf answer nullptr.
TControl* ControlOf(HWND window) { return static_cast<TControl*>(GetPropW(window, kControlProperty)); }

// A null control removes the property instead of storing null, so ControlOf answers nullptr
// afterwards.
void SetControlOf(HWND window, TControl* control) {
    if (control)
        SetPropW(window, kControlProperty, control);
    else
        RemovePropW(window, kControlProperty);
}

HWND ParentWindow(TForm* form) { return form ? HwndOf(form) : MessageWindow(); }

HWND OwnerWindow() { return Application && Application->MainForm ? HwndOf(Application->MainForm) : nullptr; }

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

const wchar_t* WindowClass(const wchar_t* name, WNDPROC procedure, UINT style, HICON icon) {
    WNDCLASSW windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    // The result of RegisterClassW is not checked. The name is returned either way, so a caller
    // can pass the call straight to CreateWindowExW.
    RegisterClassW(&windowClass);
    return name;
}

void Fill(HDC dc, const RECT& area, TColor color) {
    // The brush lives only for this one fill, so no GDI object outlives the call.
    HBRUSH brush = CreateSolidBrush(ColorRef(color));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

TColor BackgroundOf(HWND child) {
    // FormOf gives nullptr when the parent is not a form's window, and then black is used.
    const TForm* form = FormOf(GetParent(child));
    return form ? form->Color() : clBlack;
}

namespace {

// Messages handled here return 0. Every other message goes to DefWindowProcW.
LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            TimerTicked(wParam);
            return 0;
        case kNoticeMessage:
            NoticeArrived(wParam);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND MessageWindow() {
    // The function-local static registers the class and creates the window only on the first call.
    // HWND_MESSAGE makes the window message-only, so it is never shown.
    static const HWND window = CreateWindowExW(0, WindowClass(L"QuilbyMessages", MessageWindowProc), L"", 0, 0, 0, 0, 0,
                                               HWND_MESSAGE, nullptr, Instance(), nullptr);
    return window;
}

}  // namespace vcl::win

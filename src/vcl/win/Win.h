#pragma once
// What the platform layer's Windows files share: window texts, the windows behind
// the layer's objects, fonts, and the layer's own hidden window that carries timer ticks and
// notices, so that they arrive in every message loop, a dialog's and a message box's included.

// The layer's own headers come before the system's, whose macros RGB and Get?Value name the
// same colour functions.
#include "vcl/Control.h"
#include "vcl/Font.h"
#include "vcl/Form.h"

// Kept apart from the headers above, so that the system's come after them.
#include <windows.h>

#include <string>

namespace vcl::win {

// A window's text, and a new one.
std::string TextOf(HWND window);
void SetTextOf(HWND window, const std::string& text);

inline HWND HwndOf(THandle handle) { return reinterpret_cast<HWND>(handle); }
inline THandle HandleOf(HWND window) { return reinterpret_cast<THandle>(window); }
inline HWND HwndOf(const TControl* control) { return HwndOf(control->Handle()); }
inline HWND HwndOf(const TForm* form) { return HwndOf(form->Handle()); }

inline COLORREF ColorRef(TColor color) { return RGB(GetRValue(color), GetGValue(color), GetBValue(color)); }

// A new font with the attributes of `font`; the caller deletes it.
HFONT MakeFont(const TFont& font);

// A font that a window shows, made anew at every change of the attributes.
class FontHandle {
public:
    FontHandle() = default;
    ~FontHandle() { Reset(nullptr); }
    FontHandle(const FontHandle&) = delete;
    FontHandle& operator=(const FontHandle&) = delete;
    void Make(const TFont& font) { Reset(MakeFont(font)); }
    HFONT Get() const { return font_; }

private:
    void Reset(HFONT font) {
        if (font_) DeleteObject(font_);
        font_ = font;
    }
    HFONT font_ = nullptr;
};

// Registers a window class of the layer once; its name.
const wchar_t* WindowClass(const wchar_t* name, WNDPROC procedure, UINT style = 0, HICON icon = nullptr);

// Fills the rectangle with a colour.
void Fill(HDC dc, const RECT& area, TColor color);
// The colour of the form that a child window lies on; black where there is none.
TColor BackgroundOf(HWND child);

// The form that a top-level window stands for; nullptr for other windows.
TForm* FormOf(HWND window);

// The control that a child window of a form stands for; nullptr for other windows.
TControl* ControlOf(HWND window);
void SetControlOf(HWND window, TControl* control);

// The window that a control of the form is made in: the form's, or the hidden window while
// there is no form.
HWND ParentWindow(TForm* form);

// Answers the check list view's questions (an entry's text and tick, the entry that typed
// letters begin); false for other notices.
bool CheckListNotice(NMHDR* header, LRESULT& result);

// The main form's window, the owner of dialogs and message boxes; nullptr while there is none.
HWND OwnerWindow();

// The layer's hidden message window of the UI thread. Its WM_TIMER goes to TimerTicked, its
// kNoticeMessage to NoticeArrived, each with the id in wParam.
HWND MessageWindow();
constexpr UINT kNoticeMessage = WM_APP + 1;
void TimerTicked(UINT_PTR id);
void NoticeArrived(UINT_PTR id);

HINSTANCE Instance();

}  // namespace vcl::win

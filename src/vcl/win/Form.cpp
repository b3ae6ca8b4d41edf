#include "vcl/Form.h"

#include <cwchar>
#include <iterator>
#include <utility>

#include "vcl/Application.h"
#include "vcl/Edit.h"
#include "vcl/win/Win.h"

namespace vcl {
namespace {

// The old desktop's fixed dialog frame: a title bar with the system menu and minimise only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
constexpr const wchar_t* kFocusProperty = L"QuilbyFocus";

// The media keys as WM_APPCOMMAND names them and as the global hot keys are numbered.
struct MediaKey {
    int command;
    UINT virtualKey;
    TMediaKey key;
};
constexpr MediaKey kMediaKeys[] = {
    {APPCOMMAND_MEDIA_PLAY_PAUSE, VK_MEDIA_PLAY_PAUSE, TMediaKey::mkPlayPause},
    {APPCOMMAND_MEDIA_STOP, VK_MEDIA_STOP, TMediaKey::mkStop},
    {APPCOMMAND_MEDIA_NEXTTRACK, VK_MEDIA_NEXT_TRACK, TMediaKey::mkNext},
    {APPCOMMAND_MEDIA_PREVIOUSTRACK, VK_MEDIA_PREV_TRACK, TMediaKey::mkPrevious},
    {APPCOMMAND_MEDIA_PLAY, 0, TMediaKey::mkPlay},
    {APPCOMMAND_MEDIA_PAUSE, 0, TMediaKey::mkPause},
};
constexpr int kFirstHotKey = 1;

bool RunMediaKey(TForm* form, TMediaKey key) {
    if (!form->OnMediaKey) return false;
    Dispatch([form, key] { form->OnMediaKey(key); });
    return true;
}

void RegisterMediaHotKeys(HWND window) {
    for (int i = 0; i < int(std::size(kMediaKeys)); ++i)
        if (kMediaKeys[i].virtualKey) RegisterHotKey(window, kFirstHotKey + i, MOD_NOREPEAT, kMediaKeys[i].virtualKey);
}

void UnregisterMediaHotKeys(HWND window) {
    for (int i = 0; i < int(std::size(kMediaKeys)); ++i)
        if (kMediaKeys[i].virtualKey) UnregisterHotKey(window, kFirstHotKey + i);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    TForm* form = win::FormOf(window);
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND: {
            RECT area;
            GetClientRect(window, &area);
            win::Fill(reinterpret_cast<HDC>(wParam), area, form->Color());
            return 1;
        }
        case WM_CTLCOLOREDIT: {
            // An edit box shows its font's colour on the system's window background.
            auto* edit = dynamic_cast<TEdit*>(win::ControlOf(reinterpret_cast<HWND>(lParam)));
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (edit) SetTextColor(dc, win::ColorRef(edit->Font()->Color()));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (win::CheckListNotice(reinterpret_cast<NMHDR*>(lParam), result)) return result;
            break;
        }
        case WM_CLOSE:
            // As the user closing the window: it goes, and with the main window the message loop
            // ends; the window itself is destroyed with the form.
            ShowWindow(window, SW_HIDE);
            if (Application && Application->MainForm == form) PostQuitMessage(0);
            return 0;
        case WM_ACTIVATE:
            // The control that had the focus gets it back when the window is active again.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                SetPropW(window, kFocusProperty, IsChild(window, focus) ? focus : nullptr);
            }
            break;
        case WM_SETFOCUS: {
            HWND focus = static_cast<HWND>(GetPropW(window, kFocusProperty));
            if (!focus || !IsChild(window, focus)) focus = GetNextDlgTabItem(window, nullptr, FALSE);
            if (focus) SetFocus(focus);
            return 0;
        }
        case WM_APPCOMMAND:
            for (const MediaKey& key : kMediaKeys)
                if (GET_APPCOMMAND_LPARAM(lParam) == key.command && RunMediaKey(form, key.key)) return TRUE;
            break;
        case WM_HOTKEY: {
            const int i = int(wParam) - kFirstHotKey;
            if (i >= 0 && i < int(std::size(kMediaKeys))) RunMediaKey(form, kMediaKeys[i].key);
            return 0;
        }
        case WM_DESTROY:
            UnregisterMediaHotKeys(window);
            RemovePropW(window, kFocusProperty);
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* FormClass() {
    // The program's own icon, the first of its resources, where it has one.
    static const wchar_t* name = [] {
        HICON icon = LoadIconW(win::Instance(), MAKEINTRESOURCEW(1));
        return win::WindowClass(L"QuilbyForm", FormProc, 0, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
    }();
    return name;
}

}  // namespace

TForm* win::FormOf(HWND window) {
    wchar_t name[32];
    if (!window || !GetClassNameW(window, name, 32) || wcscmp(name, FormClass()) != 0) return nullptr;
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

TForm::TForm()
    : handle_(win::HandleOf(CreateWindowExW(kExStyle, FormClass(), L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, win::Instance(), this))) {}

TForm::~TForm() {
    // Components go first, while the window they sit on still exists.
    while (!components_.empty()) components_.pop_back();
    DestroyWindow(win::HwndOf(this));
}

std::string TForm::Caption() const { return win::TextOf(win::HwndOf(this)); }
void TForm::SetCaption(const std::string& caption) { win::SetTextOf(win::HwndOf(this), caption); }

// The place is the frame's, the size the client area's.
void TForm::SetBounds(int left, int top, int clientWidth, int clientHeight) {
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    SetWindowPos(win::HwndOf(this), nullptr, left, top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetColor(TColor color) {
    color_ = color;
    InvalidateRect(win::HwndOf(this), nullptr, TRUE);
}

// The first show takes the show state that the starter of the process asked for.
void TForm::Show() {
    HWND window = win::HwndOf(this);
    if (IsWindowVisible(window)) return;
    static bool first = true;
    ShowWindow(window, std::exchange(first, false) ? SW_SHOWDEFAULT : SW_SHOW);
    UpdateWindow(window);
    if (OnMediaKey) RegisterMediaHotKeys(window);
}

void TForm::Close() { SendMessageW(win::HwndOf(this), WM_CLOSE, 0, 0); }
bool TForm::Visible() const { return IsWindowVisible(win::HwndOf(this)); }
bool TForm::Minimized() const { return IsIconic(win::HwndOf(this)); }
void TForm::Minimize() { ShowWindow(win::HwndOf(this), SW_MINIMIZE); }

// The Tab key goes through the child windows in their order, which is the controls' order.
void TForm::LinkTabOrder(const std::vector<TControl*>& ordered) {
    HWND after = HWND_TOP;
    for (TControl* control : ordered) {
        SetWindowPos(win::HwndOf(control), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = win::HwndOf(control);
    }
}

}  // namespace vcl

#include "vcl/Application.h"

#include "vcl/Form.h"
#include "vcl/win/Win.h"

#include <commctrl.h>
#include <objbase.h>

namespace vcl {

// The common controls, and the component-object library for the UI thread (a single-threaded
// apartment) that the shell's dialogs need.
struct TApplication::Native {
    Native() {
        const INITCOMMONCONTROLSEX controls{sizeof controls,
                                            ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        win::MessageWindow();
    }
    ~Native() {
        if (com) CoUninitialize();
    }
    bool com = false;
};

TApplication::TApplication(int&, char**) : native_(std::make_unique<Native>()) { Application = this; }

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

// The Tab key and Shift+Tab move through the main window's controls, as in a dialog.
int TApplication::Run() {
    if (MainForm) MainForm->Show();
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        HWND window = win::OwnerWindow();
        if (window && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

void TApplication::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TApplication::Restore() {
    if (!MainForm || !MainForm->Minimized()) return;
    ShowWindow(win::HwndOf(MainForm), SW_RESTORE);
}

// The window that was last active in the application (the main window, or a dialog of it)
// becomes the foreground window. The activation token is a Linux desktop's.
void TApplication::BringToFront(const std::string&) {
    if (!MainForm) return;
    HWND window = GetLastActivePopup(win::HwndOf(MainForm));
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return;
    SetForegroundWindow(window);
}

}  // namespace vcl

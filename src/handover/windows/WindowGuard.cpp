#include "handover/windows/WindowGuard.h"

namespace handover {
namespace {

// Opened at the start, never closed: an open mutex is what tells a later copy that this one runs.
HANDLE mutex = nullptr;

}  // namespace

std::optional<Message> WindowGuard::Decode(const char* data, std::size_t size) {
    const std::string body(data, size);
    if (body.find('\0') == std::string::npos) return Message{body, {}, {}};
    return DecodeBody(body);
}

LRESULT CALLBACK WindowGuard::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
    auto* guard = reinterpret_cast<WindowGuard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!guard || !guard->handler_ || !data || (data->cbData > 0 && !data->lpData) || data->cbData > kFrameLimit)
        return 0;
    const auto decoded = Decode(static_cast<const char*>(data->lpData), data->cbData);
    if (!decoded) return 0;
    try {
        return guard->handler_(*decoded) ? 1 : 0;
    } catch (...) {
        // Nothing may cross the window procedure; the sender goes on as a copy of its own.
        return 0;
    }
}

bool WindowGuard::MakeWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    // An ordinary top-level window, never shown: a later copy finds it by class and title,
    // which it could not for a message-only window.
    window_ = CreateWindowExW(0, kClassName, kName, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

WindowGuard::Outcome WindowGuard::Start(const Message& message, Handler handler) {
    handler_ = std::move(handler);
    mutex = CreateMutexW(nullptr, TRUE, kName);
    if (!mutex) return MakeWindow() ? Outcome::First : Outcome::Alone;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        const bool made = MakeWindow();
        ReleaseMutex(mutex);
        return made ? Outcome::First : Outcome::Alone;
    }
    // Another copy runs. Its mutex is owned while it makes its window, and while another
    // starting copy hands over.
    const DWORD wait = WaitForSingleObject(mutex, kLockWaitMs);
    if (wait == WAIT_TIMEOUT) return Outcome::Busy;
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return Outcome::Alone;
    Outcome outcome = Outcome::Alone;
    if (const HWND running = FindWindowW(kClassName, kName)) {
        const std::string body = EncodeBody(message);
        COPYDATASTRUCT data{0, DWORD(body.size()), const_cast<char*>(body.data())};
        // Lets the running copy come to the front, which Windows allows only to the
        // process that the user last worked with, or to one it names.
        DWORD process = 0;
        GetWindowThreadProcessId(running, &process);
        AllowSetForegroundWindow(process);
        DWORD_PTR reply = 0;
        if (body.size() <= kFrameLimit &&
            SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kAnswerWaitMs,
                                &reply) &&
            LRESULT(reply) > 0)
            outcome = Outcome::HandedOver;
    } else if (MakeWindow()) {
        outcome = Outcome::First;
    }
    ReleaseMutex(mutex);
    return outcome;
}

void WindowGuard::Stop() {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
}

}  // namespace handover

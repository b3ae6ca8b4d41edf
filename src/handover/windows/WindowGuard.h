#pragma once
// Keeps the program to one running copy per user session, the Windows way. The first copy
// creates the mutex "Unique application name", owning it, then a hidden top-level window of
// class "TInstanceManager" titled with that name, and then releases the mutex (it stays open
// until the process ends). A later copy finds the mutex there, waits up to five seconds to
// own it, finds the window and sends it one WM_COPYDATA message carrying its command line and
// working folder (the frame's body, UTF-8); the window's handler answers 1 when it took the
// message. The names live in the session's own namespace and desktop, so copies in other
// sessions never meet.

#include <windows.h>

#include <functional>

#include "handover/Frame.h"

namespace handover {

class WindowGuard {
public:
    static constexpr const wchar_t* kName = L"Unique application name";
    static constexpr const wchar_t* kClassName = L"TInstanceManager";
    static constexpr DWORD kLockWaitMs = 5000;
    // A running copy that takes longer to answer than this is taken as hung.
    static constexpr UINT kAnswerWaitMs = 10000;

    enum class Outcome {
        First,       // this copy's window takes hand-overs
        HandedOver,  // the running copy took the message
        Alone,       // no hand-over and no window: this copy runs on its own
        Busy,        // the mutex stayed owned for kLockWaitMs
    };
    // Handles one message on the thread that made the window, inside its message loop;
    // true when it was taken, which the sender is told.
    using Handler = std::function<bool(const Message&)>;

    WindowGuard() = default;
    ~WindowGuard() { Stop(); }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

    // A copy that found the mutex but no window (the running copy is ending) takes the
    // window over and runs as the first copy.
    Outcome Start(const Message& message, Handler handler);
    HWND Window() const { return window_; }
    // Destroys the window; hand-overs then find none.
    void Stop();

    // The message that a window message carries: a frame's body, or a bare command line
    // (with no zero byte in it) as older senders send it. Nothing when it is malformed.
    static std::optional<Message> Decode(const char* data, std::size_t size);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool MakeWindow();

    Handler handler_;
    HWND window_ = nullptr;
};

}  // namespace handover

#pragma once
// Watches a notice that the system or another thread raises: a file descriptor that has data
// to read, a connection waiting to be accepted or an end of stream (Linux), or an event object
// that is signalled (Windows). OnNotice runs on the UI thread, through the application's error
// report, also inside the nested loops of dialogs and message boxes; it runs again while the
// notice stands, so the handler takes it. The watch may be destroyed from inside its own
// OnNotice.

#include <cstdint>
#include <functional>
#include <memory>

namespace vcl {

// A file descriptor on Linux; the value of a waitable object's handle on Windows.
using TNoticeHandle = std::intptr_t;

class TNoticeWatch {
public:
    TNoticeWatch(TNoticeHandle handle, std::function<void()> onNotice);
    ~TNoticeWatch();
    TNoticeWatch(const TNoticeWatch&) = delete;
    TNoticeWatch& operator=(const TNoticeWatch&) = delete;

    void SetEnabled(bool enabled);

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

}  // namespace vcl

#include "vcl/NoticeWatch.h"

#include <map>

#include "vcl/Application.h"
#include "vcl/win/Win.h"

namespace vcl {
namespace {

// The system's thread pool waits for the object, once at a time, and posts the notice to the UI
// thread's hidden window; the wait is made again after the handler has run, so a notice that
// the handler leaves standing comes again, as a readable descriptor's does on Linux.
struct Watch {
    HANDLE object;
    std::function<void()> handler;
    UINT_PTR id;
    HANDLE wait = nullptr;
    bool enabled = true;

    void Arm() {
        if (wait || !enabled) return;
        RegisterWaitForSingleObject(&wait, object, Signalled, reinterpret_cast<void*>(id), INFINITE,
                                    WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD);
    }
    void Disarm() {
        if (!wait) return;
        UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);  // waits for a callback under way
        wait = nullptr;
    }
    static void CALLBACK Signalled(void* context, BOOLEAN) {
        PostMessageW(win::MessageWindow(), win::kNoticeMessage, reinterpret_cast<UINT_PTR>(context), 0);
    }
};

std::map<UINT_PTR, Watch*>& Watches() {
    static std::map<UINT_PTR, Watch*> watches;
    return watches;
}

}  // namespace

struct TNoticeWatch::Native : Watch {};

TNoticeWatch::TNoticeWatch(TNoticeHandle handle, std::function<void()> onNotice)
    : native_(std::make_unique<Native>(Native{{reinterpret_cast<HANDLE>(handle), std::move(onNotice), 0}})) {
    static UINT_PTR lastId = 0;
    native_->id = ++lastId;
    Watches()[native_->id] = native_.get();
    win::MessageWindow();  // made on this thread, before the first notice is posted to it
    native_->Arm();
}

TNoticeWatch::~TNoticeWatch() {
    Watches().erase(native_->id);
    native_->Disarm();
}

void TNoticeWatch::SetEnabled(bool enabled) {
    native_->enabled = enabled;
    if (enabled)
        native_->Arm();
    else
        native_->Disarm();
}

void win::NoticeArrived(UINT_PTR id) {
    auto watch = Watches().find(id);
    if (watch == Watches().end()) return;
    watch->second->Disarm();
    // A copy, so that the handler may destroy this watch while it runs.
    auto handler = watch->second->handler;
    Dispatch(handler);
    watch = Watches().find(id);
    if (watch != Watches().end()) watch->second->Arm();
}

}  // namespace vcl

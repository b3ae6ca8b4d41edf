#include "media/EndNotice.h"

#include <windows.h>

#include <cstdint>

namespace media {

namespace {

HANDLE Handle(int notice) { return reinterpret_cast<HANDLE>(std::intptr_t(notice)); }

}  // namespace

int MakeEndNotice() {
    // Manual reset: an event loop that waits for it leaves it signalled for TakeEndNotice.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event ? int(reinterpret_cast<std::intptr_t>(event)) : -1;
}

void SignalEndNotice(int notice) { SetEvent(Handle(notice)); }

bool TakeEndNotice(int notice) {
    if (WaitForSingleObject(Handle(notice), 0) != WAIT_OBJECT_0) return false;
    // A signal that comes between the test and the reset is taken with this one: whoever took
    // it looks at the player after both.
    ResetEvent(Handle(notice));
    return true;
}

void CloseEndNotice(int notice) { CloseHandle(Handle(notice)); }

}  // namespace media

/*
 * A non-blocking eventfd counter: each signal adds one, and a single read returns the sum and sets
 * the counter back to zero.
 */
#include "media/EndNotice.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace media {

int MakeEndNotice() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

void SignalEndNotice(int notice) {
    const std::uint64_t one = 1;
    (void)!::write(notice, &one, sizeof one);  // an eventfd: never blocks, never fails here
}

bool TakeEndNotice(int notice) {
    std::uint64_t count = 0;
    return ::read(notice, &count, sizeof count) == sizeof count && count > 0;
}

void CloseEndNotice(int notice) { ::close(notice); }

}  // namespace media

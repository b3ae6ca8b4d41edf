#include "media/engine/windows/ComThread.h"

#include <objbase.h>

namespace media {

namespace {

struct ComUse {
    bool tried = false;
    bool joined = false;  // this thread's CoInitializeEx succeeded and is to be balanced
    ~ComUse() {
        if (joined) CoUninitialize();
    }
};

thread_local ComUse use;

}  // namespace

void EnsureComThread() {
    if (use.tried) return;
    use.tried = true;
    // RPC_E_CHANGED_MODE: the thread has an apartment of its own already, which serves as well.
    use.joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
}

}  // namespace media

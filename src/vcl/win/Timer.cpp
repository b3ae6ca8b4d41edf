#include "vcl/Timer.h"

#include <map>

#include "vcl/win/Win.h"

namespace vcl {
namespace {

std::map<UINT_PTR, TTimer*>& Timers() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}

}  // namespace

struct TTimer::Native {
    UINT_PTR id;
};

TTimer::TTimer() : native_(std::make_unique<Native>()) {
    static UINT_PTR lastId = 0;
    native_->id = ++lastId;
    Timers()[native_->id] = this;
    Start();
}

TTimer::~TTimer() {
    Stop();
    Timers().erase(native_->id);
}

// Setting a timer of the same id again starts its interval anew.
void TTimer::Start() { SetTimer(win::MessageWindow(), native_->id, UINT(interval_ > 0 ? interval_ : 1), nullptr); }
void TTimer::Stop() { KillTimer(win::MessageWindow(), native_->id); }

void win::TimerTicked(UINT_PTR id) {
    const auto timer = Timers().find(id);
    if (timer != Timers().end() && timer->second->Enabled()) timer->second->Tick();
}

}  // namespace vcl

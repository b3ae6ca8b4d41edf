#include "vcl/Timer.h"

#include <map>
#include <utility>

#include "vcl/win/Win.h"

namespace vcl {
namespace {

std::map<UINT_PTR, TTimer*>& Timers() {
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}

}  // namespace

struct TTimer::Native {
    UINT_PTR id = 0;
};

TTimer::TTimer() : native_(std::make_unique<Native>()) { Start(); }

TTimer::~TTimer() { Stop(); }

// Every start takes a new id, so that a tick of an earlier start still waiting in the queue
// finds no timer: enabling starts a full interval.
void TTimer::Start() {
    static UINT_PTR lastId = 0;
    Stop();
    native_->id = ++lastId;
    Timers()[native_->id] = this;
    SetTimer(win::MessageWindow(), native_->id, UINT(interval_ > 0 ? interval_ : 1), nullptr);
}

void TTimer::Stop() {
    if (!native_->id) return;
    KillTimer(win::MessageWindow(), native_->id);
    Timers().erase(std::exchange(native_->id, 0));
}

void win::TimerTicked(UINT_PTR id) {
    const auto timer = Timers().find(id);
    if (timer != Timers().end()) timer->second->Tick();
}

}  // namespace vcl

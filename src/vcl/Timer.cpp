/*
 * Keeps a timer's state and starts or stops the platform's timer only when its state or interval
 * changes.
 */
#include "vcl/Timer.h"

#include "vcl/Application.h"

namespace vcl {

void TTimer::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled)
        Start();
    else
        Stop();
}

void TTimer::SetInterval(int milliseconds) {
    if (interval_ == milliseconds) return;
    interval_ = milliseconds;
    // A new interval while the timer is enabled restarts it, so a full new interval begins.
    if (enabled_) Start();
}

void TTimer::Tick() {
    if (OnTimer) Dispatch([this] { OnTimer(this); });
}

}  // namespace vcl

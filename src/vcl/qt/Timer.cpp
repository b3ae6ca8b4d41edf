/*
 * Drives the timer with a precise Qt timer that calls Tick on each timeout; the constructor starts
 * it at once with the current interval.
 */
#include <QTimer>

#include "vcl/Timer.h"

namespace vcl {

struct TTimer::Native {
    QTimer timer;
};

TTimer::TTimer() : native_(std::make_unique<Native>()) {
    native_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&native_->timer, &QTimer::timeout, [this] { Tick(); });
    Start();
}

TTimer::~TTimer() = default;

void TTimer::Start() { native_->timer.start(interval_); }
void TTimer::Stop() { native_->timer.stop(); }

}  // namespace vcl

/*
 * Watches a handle for readability through a Qt socket notifier and runs the handler through
 * Dispatch on each activation. The notifier and the handler live in the watch's Native, so
 * destroying the watch ends the notifications. SetEnabled pauses and resumes them.
 */
#include "vcl/NoticeWatch.h"

#include <QSocketNotifier>

#include "vcl/Application.h"

namespace vcl {

struct TNoticeWatch::Native {
    Native(TNoticeHandle fd, std::function<void()> onNotice)
        : notifier(fd, QSocketNotifier::Read), handler(std::move(onNotice)) {}
    QSocketNotifier notifier;
    std::function<void()> handler;
};

TNoticeWatch::TNoticeWatch(TNoticeHandle handle, std::function<void()> onNotice)
    : native_(std::make_unique<Native>(handle, std::move(onNotice))) {
    QObject::connect(&native_->notifier, &QSocketNotifier::activated, [this] {
        // A copy, so that the handler may destroy this watch while it runs.
        auto handler = native_->handler;
        Dispatch(handler);
    });
}

TNoticeWatch::~TNoticeWatch() = default;

void TNoticeWatch::SetEnabled(bool enabled) { native_->notifier.setEnabled(enabled); }

}  // namespace vcl

#include "media/engine/Mixer.h"

#include <algorithm>
#include <thread>

#include "media/engine/AudioOutput.h"

namespace media {

namespace {

// Kept of what was written: more than a backend holds queued (half a second) and the way to it.
constexpr int kHistoryMillis = 1000;
// How far back a backend's word may go and still be taken for the unsteadiness of its clock.
constexpr int kJitterMillis = 30;

}  // namespace

Mixer::Mixer(int rate)
    : rate_(rate),
      scratch_(kPullFrames * kChannels),
      history_(std::size_t(rate) * kHistoryMillis / 1000 * kChannels, 0.0f) {}

bool Mixer::attach(AudioOutput& output) {
    for (std::atomic<AudioOutput*>& slot : attached_) {
        AudioOutput* empty = nullptr;
        if (slot.compare_exchange_strong(empty, &output)) return true;
    }
    return false;
}

void Mixer::chain(AudioOutput& after, AudioOutput& next) {
    next.previous_ = &after;
    after.next_.store(&next);
}

AudioOutput* Mixer::Next(const AudioOutput& output) { return output.next_.load(); }

void Mixer::detach(AudioOutput& output) {
    AudioOutput* next = output.next_.load();
    if (AudioOutput* previous = output.previous_) {
        // Chained and not yet in the mix: what was chained after it moves up.
        previous->next_.store(next);
        if (next) next->previous_ = previous;
    } else {
        // In the mix: the output chained after it, if any, takes its place.
        for (std::atomic<AudioOutput*>& slot : attached_) {
            AudioOutput* attached = &output;
            if (slot.compare_exchange_strong(attached, next)) break;
        }
        if (next) next->previous_ = nullptr;
    }
    // A pull that found this output before the change may still go on through it to the next
    // one: the link is cut only once no pull is under way.
    waitForPull();
    output.next_.store(nullptr);
    output.previous_ = nullptr;
}

void Mixer::waitForPull() const {
    while (busy_.load()) std::this_thread::yield();  // a pull lasts a copy of a few KiB
}

bool Mixer::alone(const AudioOutput& output) const {
    // The outputs chained with it sound on the same stream, as its own sequel: they do not count.
    for (const std::atomic<AudioOutput*>& slot : attached_) {
        bool mine = false, others = false;
        for (const AudioOutput* other = slot.load(); other; other = Next(*other)) {
            mine = mine || other == &output;
            others = others || (other != &output && other->sounding());
        }
        if (others && !mine) return false;
    }
    return true;
}

std::uint64_t Mixer::heard() const {
    std::uint64_t frame;
    {
        std::lock_guard<std::mutex> guard(clockLock_);
        frame = clockFrame_;
        if (clockMoving_) {
            const auto since = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - clockWhen_);
            const std::int64_t frames = since.count() * rate_ / 1000000;
            frame = frames >= 0 ? frame + std::uint64_t(frames) : frame - std::min(frame, std::uint64_t(-frames));
            frame = std::min(frame, clockLimit_);
        }
    }
    // A backend's word that corrects an earlier one by a little holds the sound still instead of
    // going back; one that corrects it by more is believed.
    frame = std::min(frame, written_.load());
    const std::uint64_t floor = floor_.load();
    if (frame < floor && floor - frame <= std::uint64_t(rate_) * kJitterMillis / 1000) return floor;
    floor_.store(frame);
    return frame;
}

void Mixer::heardAt(std::uint64_t frame, Clock::time_point when, bool moving, std::uint64_t limit) {
    std::lock_guard<std::mutex> guard(clockLock_);
    clockFrame_ = frame;
    clockWhen_ = when;
    clockMoving_ = moving;
    clockLimit_ = limit;
}

void Mixer::standStill() { heardAt(heard(), Clock::now(), false); }

void Mixer::rewindTo(std::uint64_t frame) {
    written_.store(std::min(frame, written_.load()));
    floor_.store(std::min(floor_.load(), written_.load()));
}

void Mixer::resendFrom(std::uint64_t frame) {
    const std::uint64_t end = written_.load();
    const std::uint64_t kept = history_.size() / kChannels;
    frame = std::max(frame, end > kept ? end - kept : 0);
    resendEnd_.store(end);
    written_.store(std::min(frame, end));
    floor_.store(std::min(floor_.load(), written_.load()));
    heardAt(written_.load(), Clock::now(), false);
}

bool Mixer::writtenFrame(std::uint64_t frame, float* stereo) const {
    const std::uint64_t kept = history_.size() / kChannels;
    const std::uint64_t end = written_.load();
    if (frame >= end || end - frame > kept) return false;
    std::copy_n(history_.begin() + std::ptrdiff_t(frame % kept * kChannels), kChannels, stereo);
    return true;
}

// Runs on the backend's thread: no locks, no allocation, no files, no waiting.
void Mixer::keep(const float* frames, std::size_t count, std::uint64_t at) {
    const std::size_t kept = history_.size() / kChannels;
    for (std::size_t done = 0; done < count;) {
        const std::size_t offset = std::size_t((at + done) % kept);
        const std::size_t part = std::min(count - done, kept - offset);
        std::copy_n(frames + done * kChannels, part * kChannels, history_.begin() + std::ptrdiff_t(offset * kChannels));
        done += part;
    }
}

// Runs on the backend's thread: no locks, no allocation, no files, no waiting.
Mixer::Pulled Mixer::pull(float* out, std::size_t frames, bool padded) {
    // Marked busy before any output is looked at: an owner that detaches or halts an output and
    // then finds no pull busy (both sequentially consistent) knows that none still uses it.
    busy_.store(true);
    Pulled pulled;
    const std::uint64_t at = written_.load();
    const std::uint64_t resend = resendEnd_.load();
    if (at < resend) {
        // Again what a backend that has gone took and did not play.
        const std::size_t kept = history_.size() / kChannels;
        pulled.frames = std::size_t(std::min<std::uint64_t>(frames, resend - at));
        for (std::size_t i = 0; i < pulled.frames; ++i) {
            std::copy_n(history_.begin() + std::ptrdiff_t((at + i) % kept * kChannels), kChannels, out + i * kChannels);
        }
        std::fill(out + pulled.frames * kChannels, out + frames * kChannels, 0.0f);
        pulled.wanting = pulled.frames < frames;
    } else {
        for (std::size_t done = 0; done < frames;) {
            const std::size_t part = std::min(frames - done, kPullFrames);
            const std::size_t sound = mix(out + done * kChannels, part, at + done, pulled.wanting);
            pulled.frames = done + sound;
            if (sound < part) {
                std::fill(out + (done + sound) * kChannels, out + frames * kChannels, 0.0f);
                break;
            }
            done += part;
        }
    }
    const std::size_t count = padded ? frames : pulled.frames;
    keep(out, count, at);
    written_.store(at + count);
    busy_.store(false, std::memory_order_release);
    return pulled;
}

// Runs on the backend's thread: no locks, no allocation, no files, no waiting.
std::size_t Mixer::takeChained(AudioOutput& output, float* to, std::size_t frames, std::uint64_t at, bool& wanting) {
    std::size_t taken = output.take(to, frames, at, wanting);
    if (taken < frames && output.drained()) {
        if (AudioOutput* next = output.next_.load()) {
            next->startChained();
            taken += next->take(to + taken * kChannels, frames - taken, at + taken, wanting);
        }
    }
    return taken;
}

// Runs on the backend's thread: no locks, no allocation, no files, no waiting.
std::size_t Mixer::mix(float* out, std::size_t frames, std::uint64_t at, bool& wanting) {
    std::size_t sounding = 0;  // `out` holds the sum of the outputs so far up to here
    for (std::atomic<AudioOutput*>& slot : attached_) {
        AudioOutput* output = slot.load();
        if (!output) continue;
        if (sounding == 0) {
            sounding = takeChained(*output, out, frames, at, wanting);
            continue;
        }
        const std::size_t taken = takeChained(*output, scratch_.data(), frames, at, wanting);
        for (std::size_t i = 0; i < std::min(taken, sounding) * kChannels; ++i) out[i] += scratch_[i];
        if (taken > sounding) {
            std::copy(scratch_.begin() + std::ptrdiff_t(sounding * kChannels),
                      scratch_.begin() + std::ptrdiff_t(taken * kChannels), out + sounding * kChannels);
            sounding = taken;
        }
    }
    return sounding;
}

}  // namespace media

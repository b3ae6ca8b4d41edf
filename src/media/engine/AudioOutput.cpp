/*
 * Connects one device's decoded stream to the shared output. The decoding side puts frames into a
 * converter to the shared rate, and pump moves them into a single-producer ring that holds half a
 * second; the backend's thread takes them out in take. Positions count output frames: played_
 * counts the frames taken, offset_ maps them onto the mixer's written and heard counters, and
 * endAt_ is the mixer frame just after the last one taken. Only atomics carry state between the
 * two threads.
 */
#include "media/engine/AudioOutput.h"

#include <algorithm>
#include <vector>

#include "media/EndNotice.h"
#include "media/engine/OutputRegistry.h"
#include "media/engine/SharedOutput.h"

namespace media {

namespace {

constexpr int kRingMillis = 500;
constexpr std::size_t kPumpFrames = 2048;  // moved from the converter to the ring at a time

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(int rate, int channels, const Place& place, std::string& error) {
    std::unique_ptr<AudioOutput> output(new AudioOutput);
    output->shared_ = place.shared ? place.shared : OutputRegistry::Acquire(error);
    if (!output->shared_) return nullptr;
    output->endNotice_ = place.endNotice;
    SharedOutput& shared = *output->shared_;
    output->inputRate_ = rate;
    output->inputChannels_ = channels;
    output->converter_ = SoundConverter::Make(rate, channels, shared.rate(), error);
    if (!output->converter_) return nullptr;
    // At a shared rate of 48000 the ring holds 24000 frames.
    const std::size_t ringFrames = std::size_t(shared.rate()) * kRingMillis / 1000;
    output->ring_ = std::make_unique<SpscRing>(ringFrames * kFrameBytes);
    output->scratch_.resize(kPumpFrames * Mixer::kChannels);
    // A chained output goes after place.after and is not attached on its own. A refused attach
    // reports the shared output's failure text, or the too-many-files text when there is none.
    if (place.after) {
        shared.chain(*place.after, *output);
    } else if (!shared.attach(*output)) {
        error = shared.failure().empty() ? "No audio output is available (too many files are open at once)"
                                         : shared.failure();
        return nullptr;
    }
    return output;
}

AudioOutput::~AudioOutput() {
    if (shared_) shared_->release(*this);
}

// Runs on the backend's thread: no locks, no allocation, no files, no waiting.
std::size_t AudioOutput::take(float* to, std::size_t frames, std::uint64_t at, bool& wanting) {
    if (state_.load() != OutputState::Playing) return 0;
    // Read before the ring: once it is set, everything was written to the ring.
    const bool finished = finished_.load(std::memory_order_acquire);
    const std::size_t taken = ring_->read(reinterpret_cast<std::uint8_t*>(to), frames * kFrameBytes) / kFrameBytes;
    const std::uint64_t before = played_.load(std::memory_order_relaxed);
    if (taken > 0) {
        // offset_ lines this output's count up with the mixer's frame counter at the read, so
        // heard minus offset gives the frames of this output that have been heard.
        offset_.store(std::int64_t(at) - std::int64_t(before), std::memory_order_relaxed);
        played_.store(before + taken);
    }
    // While input remains, a short read raises wanting. Once the output is finished and its ring
    // is empty, the end is recorded once: with at 1000 and 200 frames taken, endAt_ is 1200, and
    // drained_ keeps the notice to a single signal.
    if (!finished || ring_->readable() > 0) {
        wanting = wanting || taken < frames;
    } else if (!drained_.load(std::memory_order_relaxed)) {
        endAt_.store(at + taken);
        drained_.store(true, std::memory_order_release);
        notifyEnd();
    }
    return taken;
}

void AudioOutput::startChained() {
    OutputState ready = OutputState::Ready;
    // Only moves Ready to Playing; any other state is left as it is.
    state_.compare_exchange_strong(ready, OutputState::Playing);
}

void AudioOutput::notifyEnd() const {
    if (endNotice_ >= 0) SignalEndNotice(endNotice_);
}

void AudioOutput::enter(OutputState state) { state_.store(state); }

void AudioOutput::put(const float* frames, long count) {
    converter_->put(frames, count);
    inputFrames_ += std::uint64_t(count);
}

void AudioOutput::endOfInput() {
    const int rate = shared_->rate();
    // Input frames are scaled to the output rate and rounded to the nearest frame: 1000 frames at
    // 44100 with an output rate of 48000 give (48000000+22050)/44100 = 1088.
    lastFrame_ = (inputFrames_ * std::uint64_t(rate) + std::uint64_t(inputRate_) / 2) / std::uint64_t(inputRate_);
    converter_->flush();
    inputEnded_ = true;
}

void AudioOutput::pump() {
    for (;;) {
        // Each pass moves at most kPumpFrames, no more than the ring can take, no more than
        // remains before lastFrame_, and no more than the converter holds. Frames past lastFrame_
        // are never written.
        const std::size_t room = std::min(ring_->writable() / kFrameBytes, kPumpFrames);
        const std::size_t left = std::size_t(std::min<std::uint64_t>(lastFrame_ - ringFrames_, room));
        const std::size_t wanted = std::min(left, std::size_t(converter_->available()));
        if (wanted == 0) break;
        const long got = converter_->get(scratch_.data(), long(wanted));
        if (got <= 0) break;
        ring_->write(reinterpret_cast<const std::uint8_t*>(scratch_.data()), std::size_t(got) * kFrameBytes);
        ringFrames_ += std::uint64_t(got);
    }
    // Finished when every expected frame is in the ring, or when the converter has nothing more to
    // give.
    if (inputEnded_ && (ringFrames_ >= lastFrame_ || converter_->available() == 0)) {
        finished_.store(true, std::memory_order_release);
    }
}

bool AudioOutput::wantsInput() const {
    // Input is wanted while the converter's backlog would still fit into the ring's free space.
    return !inputEnded_ && std::size_t(converter_->available()) * kFrameBytes < ring_->writable();
}

void AudioOutput::start() { shared_->play(*this); }

void AudioOutput::pause() { shared_->pause(*this); }

void AudioOutput::halt() { shared_->halt(*this); }

void AudioOutput::flush() {
    converter_->clear();
    ring_->reset();
    inputEnded_ = false;
    inputFrames_ = ringFrames_ = 0;
    lastFrame_ = UINT64_MAX;
    finished_.store(false, std::memory_order_relaxed);
    drained_.store(false, std::memory_order_relaxed);
    played_.store(0);
    // played_ restarts at 0, and offset_ matches it to what the mixer has written so far, so sound
    // queued before the flush is not counted as this output's.
    offset_.store(std::int64_t(shared_->mixer().written()));
}

std::uint64_t AudioOutput::heardFrames() const {
    // Halted: what was taken is heard, or dropped; either way the sound goes on from there.
    const OutputState now = state();
    if (now == OutputState::Paused || now == OutputState::Stopped) return played_.load();
    return played_.load() - unheardFrames();
}

std::uint64_t AudioOutput::unheardFrames() const {
    const std::uint64_t played = played_.load();
    const std::int64_t heard = std::int64_t(shared_->mixer().heard()) - offset_.load(std::memory_order_relaxed);
    // Clamped: a heard count below the offset gives nothing heard, and one above played gives
    // everything heard.
    return played - std::min(std::uint64_t(std::max<std::int64_t>(heard, 0)), played);
}

bool AudioOutput::ended() const { return drained() && shared_->mixer().heard() >= endAt_.load(); }

int AudioOutput::msUntilEnd() const {
    if (!drained() || state() != OutputState::Playing) return 0;
    const std::uint64_t heard = shared_->mixer().heard();
    const std::uint64_t end = endAt_.load();
    if (heard >= end) return 0;
    // Rounds up: 100 frames at 48000 give (100000+47999)/48000 = 3 ms.
    return int(((end - heard) * 1000 + std::uint64_t(rate()) - 1) / std::uint64_t(rate()));
}

bool AudioOutput::sounding() const {
    const OutputState now = state();
    // Held always counts as sounding; Playing counts only until its end has been heard.
    return now == OutputState::Held || (now == OutputState::Playing && !ended());
}

std::string AudioOutput::failure() const { return state() == OutputState::Failed ? shared_->failure() : std::string(); }

int AudioOutput::rate() const { return shared_->rate(); }

}  // namespace media

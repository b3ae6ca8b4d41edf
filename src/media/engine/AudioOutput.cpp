#include "media/engine/AudioOutput.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "media/engine/SharedOutput.h"

namespace media {

namespace {

constexpr int kRingMillis = 500;
constexpr std::size_t kPumpFrames = 2048;  // moved from the converter to the ring at a time
// SDL's resampler holds back the last few hundred frames of a stream even when it is flushed;
// this much silence after the end pushes them out, and the ring takes no more than the end.
constexpr long kResamplerTailFrames = 2048;

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(int rate, int channels, const Place& place, std::string& error) {
    std::unique_ptr<AudioOutput> output(new AudioOutput);
    output->shared_ = place.shared ? place.shared : SharedOutput::Acquire(error);
    if (!output->shared_) return nullptr;
    output->endNotice_ = place.endNotice;
    SharedOutput& shared = *output->shared_;
    output->inputRate_ = rate;
    output->inputChannels_ = channels;
    output->converter_ =
        SDL_NewAudioStream(AUDIO_F32SYS, Uint8(channels), rate, AUDIO_F32SYS, Uint8(shared.channels()), shared.rate());
    if (!output->converter_) {
        error = std::string("The sound cannot be converted for the audio output (") + SDL_GetError() + ")";
        return nullptr;
    }
    output->frameBytes_ = int(sizeof(float)) * shared.channels();
    const std::size_t ringFrames = std::size_t(shared.rate()) * kRingMillis / 1000;
    output->ring_ = std::make_unique<SpscRing>(ringFrames * output->frameBytes_);
    output->scratch_.resize(kPumpFrames * std::size_t(output->frameBytes_));
    if (place.after) {
        shared.chain(*place.after, *output);
    } else if (!shared.attach(*output)) {
        error = "No audio output is available (too many files are open at once)";
        return nullptr;
    }
    return output;
}

AudioOutput::~AudioOutput() {
    if (shared_) shared_->release(*this);
    if (converter_) SDL_FreeAudioStream(converter_);
}

// Runs on SDL's audio thread: no locks, no allocation, no files, no waiting.
std::size_t AudioOutput::take(float* to, std::size_t samples, std::chrono::steady_clock::time_point heard) {
    if (!running_.load()) return 0;
    // Read before the ring: once it is set, everything was written to the ring.
    const bool finished = finished_.load(std::memory_order_acquire);
    const std::size_t taken = ring_->read(reinterpret_cast<std::uint8_t*>(to), samples * sizeof(float));
    playedBytes_.fetch_add(taken, std::memory_order_relaxed);
    if (finished && ring_->readable() == 0 && !drained_.load(std::memory_order_relaxed)) {
        const auto lasting =
            std::chrono::nanoseconds(std::int64_t(taken / std::size_t(frameBytes_)) * 1000000000 / shared_->rate());
        endHeardAt_.store((heard + lasting).time_since_epoch().count(), std::memory_order_relaxed);
        drained_.store(true, std::memory_order_release);
        if (endNotice_ >= 0) {
            const std::uint64_t one = 1;
            (void)!::write(endNotice_, &one, sizeof one);  // an eventfd: never blocks, never fails here
        }
    }
    return taken / sizeof(float);
}

void AudioOutput::put(const float* frames, long count) {
    SDL_AudioStreamPut(converter_, frames, int(count * long(sizeof(float)) * inputChannels_));
    inputFrames_ += std::uint64_t(count);
}

void AudioOutput::endOfInput() {
    const int rate = shared_->rate();
    if (inputRate_ != rate) {
        const std::vector<float> silence(std::size_t(kResamplerTailFrames * inputChannels_), 0.0f);
        SDL_AudioStreamPut(converter_, silence.data(), int(silence.size() * sizeof(float)));
    }
    lastFrame_ = (inputFrames_ * std::uint64_t(rate) + std::uint64_t(inputRate_) / 2) / std::uint64_t(inputRate_);
    SDL_AudioStreamFlush(converter_);
    inputEnded_ = true;
}

void AudioOutput::pump() {
    for (;;) {
        std::size_t room = std::min(ring_->writable(), scratch_.size());
        room -= room % frameBytes_;
        const std::size_t left = std::size_t(std::min<std::uint64_t>(lastFrame_ - ringFrames_, room / frameBytes_));
        const std::size_t wanted = std::min(left * frameBytes_, std::size_t(SDL_AudioStreamAvailable(converter_)));
        if (wanted == 0) break;
        const int got = SDL_AudioStreamGet(converter_, scratch_.data(), int(wanted));
        if (got <= 0) break;
        ring_->write(scratch_.data(), std::size_t(got));
        ringFrames_ += std::uint64_t(got) / std::uint64_t(frameBytes_);
    }
    if (inputEnded_ && (ringFrames_ >= lastFrame_ || SDL_AudioStreamAvailable(converter_) == 0)) {
        finished_.store(true, std::memory_order_release);
    }
}

bool AudioOutput::wantsInput() const {
    return !inputEnded_ && std::size_t(SDL_AudioStreamAvailable(converter_)) < ring_->writable();
}

void AudioOutput::start() { shared_->play(*this); }

void AudioOutput::pause() {
    if (!shared_->hold(*this)) stopTaking();
}

void AudioOutput::halt() {
    stopTaking();
    if (playedFrames() > 0 && !drained()) shared_->drop(*this);
}

void AudioOutput::stopTaking() {
    running_.store(false);
    shared_->waitForCallback();
}

void AudioOutput::flush() {
    SDL_AudioStreamClear(converter_);
    ring_->reset();
    inputEnded_ = false;
    inputFrames_ = ringFrames_ = 0;
    lastFrame_ = UINT64_MAX;
    finished_.store(false, std::memory_order_relaxed);
    drained_.store(false, std::memory_order_relaxed);
    playedBytes_.store(0, std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point AudioOutput::endHeardAt() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(endHeardAt_.load(std::memory_order_relaxed)));
}

std::uint64_t AudioOutput::playedFrames() const {
    return playedBytes_.load(std::memory_order_relaxed) / std::uint64_t(frameBytes_);
}

std::uint64_t AudioOutput::heardFrames() const {
    const std::uint64_t played = playedFrames();
    const auto unheard = std::chrono::duration_cast<std::chrono::microseconds>(shared_->unheard()).count();
    const auto queued = std::uint64_t(unheard) * std::uint64_t(shared_->rate()) / 1000000;
    return played > queued ? played - queued : 0;
}

int AudioOutput::rate() const { return shared_->rate(); }

}  // namespace media

#include "media/engine/StreamDevice.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "media/engine/AudioOutput.h"
#include "media/engine/Source.h"

namespace media {

namespace {

constexpr long kDecodeFrames = 4096;
// How long the decoding thread rests when the ring is full: a fifth of what the ring holds,
// so that it never runs low, and few wake-ups a second.
constexpr std::chrono::milliseconds kRest(100);
// Decoded before the device is handed out, so that Play finds sound even when the decoding
// thread is slow to get a core, and the sound server gets at least the 40 ms it waits for before
// it starts a stream: a few milliseconds of work. Counted in what has reached the ring, at the
// output's rate, not in blocks read: SDL's resampler holds back the input of 512 output frames
// (2,229 frames at 192 kHz for 44.1 kHz), so two blocks of 4096 gave 31 ms at 192 kHz and
// nothing at all from 384 kHz up.
constexpr int kFirstMillis = 150;

}  // namespace

std::unique_ptr<StreamDevice> StreamDevice::Open(std::unique_ptr<Source> source, const AudioOutput::Place& place,
                                                 std::string& error) {
    std::unique_ptr<AudioOutput> output = AudioOutput::Open(source->rate(), source->channels(), place, error);
    if (!output) return nullptr;
    try {
        return std::unique_ptr<StreamDevice>(new StreamDevice(std::move(source), std::move(output)));
    } catch (const std::system_error& e) {  // no thread could be started
        error = std::string("The sound cannot be decoded: ") + e.what();
        return nullptr;
    }
}

StreamDevice::StreamDevice(std::unique_ptr<Source> source, std::unique_ptr<AudioOutput> output)
    : source_(std::move(source)),
      output_(std::move(output)),
      decoded_(std::size_t(kDecodeFrames) * source_->channels()) {
    const std::uint64_t first = std::uint64_t(output_->rate()) * kFirstMillis / 1000;
    while (output_->ringFrames() < first && feed()) {
    }
    output_->pump();
    thread_ = std::thread([this] { decode(); });
}

StreamDevice::~StreamDevice() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
    output_.reset();  // detaches the output before the source goes
}

void StreamDevice::decode() {
    pthread_setname_np(pthread_self(), "quilby-decode");
    std::unique_lock<std::mutex> guard(lock_);
    while (!quit_) {
        if (!feed()) wake_.wait_for(guard, kRest);
    }
}

// One step of moving sound from the source towards the output; false when there is nothing
// to do until the mixer has taken some.
bool StreamDevice::feed() {
    output_->pump();
    if (!output_->wantsInput()) return false;
    const long got = sourceEnded_ ? 0 : source_->read(decoded_.data(), kDecodeFrames);
    if (got > 0) {
        output_->put(decoded_.data(), got);
    } else {
        // The end of the sound, or where it can no longer be decoded: the device stops there,
        // failed in the second case.
        if (!sourceEnded_) {
            failure_ = source_->failure();
            if (!failure_.empty()) failed_.store(true, std::memory_order_release);
        }
        sourceEnded_ = true;
        output_->endOfInput();
    }
    return true;
}

void StreamDevice::play() {
    if (output_->ended()) return;  // at the end there is nothing more to play
    output_->start();
}

void StreamDevice::pause() {
    if (mode() == TMPModes::mpPlaying) output_->pause();
}

bool StreamDevice::resume() {
    if (mode() != TMPModes::mpPaused) return false;
    output_->start();
    return true;
}

void StreamDevice::stop() { output_->halt(); }

TMPModes StreamDevice::mode() const {
    switch (output_->state()) {
        case OutputState::Playing:
            return output_->ended() ? TMPModes::mpStopped : TMPModes::mpPlaying;
        case OutputState::Held:
        case OutputState::Paused:
            return TMPModes::mpPaused;
        case OutputState::Ready:
            // A chained device that has not begun, or one that was never started.
        case OutputState::Stopped:
        case OutputState::Failed:
            break;
    }
    return TMPModes::mpStopped;
}

int StreamDevice::lengthMs() const { return source_->lengthMs(); }

int StreamDevice::positionMs() const {
    const int length = source_->lengthMs();
    // At the end the position is the length exactly, and only there: once the last frame is
    // heard. A device whose decoder gave up stays where its sound stopped.
    if (output_->ended() && !failed_.load(std::memory_order_acquire)) return length;
    const long long heard = (long long)(output_->heardFrames() * 1000 / std::uint64_t(output_->rate()));
    return int(std::min<long long>(heard, std::max(length - 1, 0)));
}

int StreamDevice::msUntilEndHeard() const { return output_->msUntilEnd(); }

// The output's, or the decoder's once what it gave has been heard.
std::string StreamDevice::failure() const {
    if (std::string lost = output_->failure(); !lost.empty()) return lost;
    return output_->ended() && failed_.load(std::memory_order_acquire) ? failure_ : "";
}

void StreamDevice::rewind() {
    stop();
    {
        std::lock_guard<std::mutex> guard(lock_);
        output_->flush();
        failed_.store(false, std::memory_order_relaxed);
        failure_.clear();
        // A source that cannot go back has nothing more to give.
        sourceEnded_ = !source_->rewind();
    }
    wake_.notify_one();
}

}  // namespace media

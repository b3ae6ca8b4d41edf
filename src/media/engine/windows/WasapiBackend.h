#pragma once
// The mixer's sound on Windows: a WASAPI stream in shared mode on the system's default output
// device. The stream takes the format that the system's audio engine mixes in (Windows refuses
// others in shared mode): the mixer runs at its rate, and its float stereo is written in the
// engine's sample type and channel layout. Event-driven: the audio engine signals the stream's
// event every period, and the backend's thread tops the stream's buffer up from the mixer.
//
// Like the sound server's stream, it queues only what the mixer gives as sound, up to a fifth of
// a second, so that with nothing to play it runs empty and what comes next is heard at once. It
// holds the sound by stopping the stream (what is queued waits) and drops it by resetting the
// stream; what was written and not yet heard is then written again from the mixer's history
// where only part of it is taken back. What is heard comes from the stream's clock
// (IAudioClock). A device that goes away (unplugged, disabled, the audio service restarted)
// makes the backend lost.
//
// Every call to the system's audio objects is made on the backend's own thread, in the
// multithreaded apartment; the owners' calls hand it their request and wait for it within a
// bound, so that none of them waits for the system without one.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "media/engine/OutputBackend.h"

namespace media {

class WasapiBackend final : public OutputBackend {
public:
    static constexpr std::chrono::milliseconds kOpenBound{2000};

    // A stream on the default output device at `rate` (the audio engine converts), or at the
    // rate it mixes at when 0. nullptr with the reason when there is no device, it refuses, or it
    // does not answer within `bound`.
    static std::unique_ptr<WasapiBackend> Open(int rate, std::chrono::milliseconds bound, std::string& error);
    ~WasapiBackend() override;  // the stream drops what is still queued
    WasapiBackend(const WasapiBackend&) = delete;
    WasapiBackend& operator=(const WasapiBackend&) = delete;

    bool start(Mixer& mixer, bool held, std::string& error) override;
    int rate() const override;
    bool canHold() const override { return true; }
    void hold(bool held) override;
    void dropQueued() override;
    void unwrite(std::uint64_t frames) override;
    void wake() override;
    bool lost() const override;

    struct Stream;  // what the backend's thread shares with the owners

private:
    explicit WasapiBackend(std::shared_ptr<Stream> stream);
    std::shared_ptr<Stream> stream_;
};

}  // namespace media

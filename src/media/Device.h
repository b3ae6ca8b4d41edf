#pragma once
// The contract between the media player and the engine: a device is one open file on the
// audio output; a factory opens devices. The engine implements both; tests put their own
// factory in place to control position, length and failures.
//
// Errors: no call throws. open() says why it failed in `error`, which the player raises as
// its device error; a device that fails while playing ends in the stopped mode, short of its
// length, and says why in failure().

#include <memory>
#include <string>

namespace media {

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// One open file on an output. Implementations never throw; failures while
// playing end in the stopped mode.
class Device {
public:
    virtual ~Device() = default;
    virtual void play() = 0;    // from the current position; at the end, plays nothing
    virtual void pause() = 0;   // holds the position
    virtual bool resume() = 0;  // false when the device refuses to resume
    virtual void stop() = 0;    // holds the position
    virtual TMPModes mode() const = 0;
    virtual int lengthMs() const = 0;
    virtual int positionMs() const = 0;
    virtual void rewind() = 0;  // back to the start, used by AutoRewind
    // At the end: how many milliseconds remain until its last frame is heard (the output's
    // latency); 0 when it has been, or when the device cannot tell.
    virtual int msUntilEndHeard() const { return 0; }
    // Why the device stopped before its end (the file could not be decoded further), in plain
    // words; empty when it has not failed. A device that failed is stopped, at a position
    // before its length.
    virtual std::string failure() const { return ""; }
};

// How a device is opened.
struct OpenOptions {
    // When set, the new device is chained after this one, which must stay open meanwhile: it
    // starts by itself on the output at the frame after the last one of `after`, in the same
    // output period, and counts its position from its own start. Closing the new device before
    // that cancels it; closing `after` hands its place on the output to it.
    Device* after = nullptr;
    // When not -1, an eventfd that the device adds 1 to once, from the audio thread, when it
    // has handed its last frame to the output (its position then equals its length).
    int endNotice = -1;
};

// Makes devices. The real one decodes and plays; tests put their own in place.
class DeviceFactory {
public:
    virtual ~DeviceFactory() = default;
    // Opens a device on the file, or returns nullptr with a readable error text.
    virtual std::unique_ptr<Device> open(const std::string& path, const OpenOptions& options, std::string& error) = 0;
};

}  // namespace media

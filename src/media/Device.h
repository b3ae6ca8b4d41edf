#pragma once
// The contract between the media player and the engine: a device is one open file on the
// audio output; a factory opens devices. The engine implements both; tests put their own
// factory in place to control position, length and failures.
//
// Errors: no call throws. open() says why it failed in `error`, which the player raises as
// its device error; a device that fails while playing ends in the stopped mode short of its
// length, and failure() says why.
//
// A device plays until its last frame is heard, not merely handed to the system's output: until
// then its mode is playing (or paused), and its position is the frame heard now.

#include <memory>
#include <string>

#include "media/Tags.h"

namespace media {

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// The version of this contract; the engine module says which one it implements, and the
// player loads only an engine of its own version.
constexpr int kDeviceContractVersion = 2;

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
    // Playing, with its last frame handed to the output: how many milliseconds remain until it
    // is heard (the output's latency); 0 otherwise, or when the device cannot tell.
    virtual int msUntilEndHeard() const { return 0; }
    // Why the device stopped short of its end; empty while it has not failed.
    virtual std::string failure() const { return ""; }
    // What the file says about itself, read when it was opened; all empty when it says nothing.
    virtual const TrackTags& tags() const { return kNoTags; }
};

// How a device is opened.
struct OpenOptions {
    // When set, the new device is chained after this one, which must stay open meanwhile: it
    // starts by itself on the output at the frame after the last one of `after`, in the same
    // output period, and counts its position from its own start. Closing the new device before
    // that cancels it; closing `after` hands its place on the output to it.
    Device* after = nullptr;
    // When not -1, an end notice (EndNotice.h) that the device signals, from a media thread, when it has
    // handed its last frame to the output, when it goes on after a pause taken after that, and
    // when it fails.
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

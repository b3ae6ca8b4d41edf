#pragma once
// The media player component: opens one file at a time on a device chosen by
// the file's extension, and plays, pauses, resumes and stops it. Length and
// position are in milliseconds.
//
// In short (the README's "How it works" tells it whole): Open asks the device factory, the
// engine module loaded at the first open (EngineLoader.cpp), for a device on the file. The
// engine's device decodes on a thread of its own into an output that the engine's mixer mixes
// with the others on the output backend's thread (libpulse's or SDL's). Every call here comes from the UI thread; Open
// and Close start and join the decoding thread, the other calls go through the output's atomics (a rewind also takes
// the device's lock). The media threads never call back and never touch program state: the end of a track reaches the
// owner through an end notice (EndNotice.h: an eventfd, or an event object on Windows) that its event loop watches. The
// engine throws nothing: its errors come back as texts and are raised here as EMCIDeviceError. No Qt here, and no audio
// library outside src/media/engine/.

#include <memory>
#include <stdexcept>
#include <string>

#include "media/Device.h"

namespace media {

class EMCIDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's own factory: decoding with libsndfile and FluidSynth, output through libpulse or SDL2.
DeviceFactory& RealDeviceFactory();

class TMediaPlayer {
public:
    TMediaPlayer();
    ~TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    void SetDeviceFactory(DeviceFactory* factory);  // nullptr: the real one

    std::string FileName;
    bool AutoRewind = true;

    void Open();   // closes an open device first; raises the device's error text
    void Close();  // never raises
    void Play();
    void Stop();
    void Pause();  // playing: pause; paused: resume (or play when refused); otherwise nothing
    int Length();
    int Position();  // 0 when no device is open
    // At the end of a track: milliseconds until its last sound is heard; 0 when no device is open.
    int MsUntilEndHeard() const { return device_ ? device_->msUntilEndHeard() : 0; }
    TMPModes Mode();
    // Why the open device stopped short of its end (the system's output went away); empty
    // while it has not, or when no device is open.
    std::string ErrorMessage() const { return device_ ? device_->failure() : std::string(); }
    bool IsOpen() const { return device_ != nullptr; }
    // The open file's tags, read when it was opened; all empty when no device is open.
    const TrackTags& Tags() const;

    // Gapless playback. OpenNext opens `path` chained after the open device: it starts sounding
    // by itself at the frame after the open track's last one. The next Open of that same path
    // adopts it, already sounding, instead of opening the file again; an Open of another path,
    // or CancelNext, closes it first, so that it is never heard. Close keeps it. OpenNext
    // raises nothing: when the file cannot be opened, the Open at the end reports it. The path
    // is kept (NextFileName) until the next Open or CancelNext, so that a failed one is not
    // tried again.
    void OpenNext(const std::string& path);
    void CancelNext();
    const std::string& NextFileName() const { return nextFileName_; }

    // An end notice (EndNotice.h), signalled once a device of this player has handed its last frame to the
    // output, goes on after a pause taken after that, or fails; TakeEndNotice empties it and
    // tells whether it was. Media threads write it; the
    // owner's event loop watches it.
    int EndNotice() const { return endNotice_; }
    bool TakeEndNotice();

private:
    void RequireDevice() const;
    DeviceFactory& Factory();
    DeviceFactory* factory_ = nullptr;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Device> next_;
    std::string nextFileName_;
    int endNotice_;
};

}  // namespace media

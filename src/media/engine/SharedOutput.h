#pragma once
// The engine's one audio output while files are open: a mixer and the backend that plays it —
// a stream on the PulseAudio (or PipeWire) server where there is one, otherwise an SDL device
// (ALSA, or SDL's dummy driver in tests). The AudioOutput of each open file attaches to it (or
// is chained after another one) and leaves it when it closes. The registry (OutputRegistry.cpp)
// opens it with the first file, keeps it while files use it, closes it a few seconds after the
// last one, and watches it while it is used.
//
// The states of the outputs, and what the backend is told, change here only:
//   Ready -> Playing            play(), or the mixer when the output before a chained one ends
//   Playing -> Held             pause() when the output is the only one sounding and the backend
//                               can hold the stream: the stream stops where it is heard
//   Playing -> Paused           pause() otherwise: the mixer takes nothing more of it
//   Held, Paused -> Playing     play(); a held stream goes on from where it stopped
//   any -> Stopped              halt(): what is queued and not heard of it is dropped when
//                               nothing else sounds
//   any -> Failed               the system's output went away and none came back (recover())
// An output that is released before its end takes back what it had queued: a chained track
// that is cancelled is written over from the frame after the end of the one before.
//
// When the backend is lost (the sound server restarted or went away, the device was
// unplugged), the sound stands still where it was heard; recover() opens a backend anew, and
// plays again what the lost one had not played, from the frame heard last. After five seconds
// without one the outputs fail.
//
// The owners' calls share a lock with the swap of a backend, never held while waiting for the
// system's sound service.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "media/engine/Mixer.h"
#include "media/engine/OutputBackend.h"

namespace media {

class AudioOutput;

class SharedOutput {
public:
    // An output on `backend`, already started on `mixer`'s sound. With no backend nothing asks
    // for sound: whoever holds it pulls the mixer (an offline rendering); it counts no uses.
    SharedOutput(std::unique_ptr<Mixer> mixer, std::unique_ptr<OutputBackend> backend);
    ~SharedOutput();
    SharedOutput(const SharedOutput&) = delete;
    SharedOutput& operator=(const SharedOutput&) = delete;

    Mixer& mixer() { return *mixer_; }
    const Mixer& mixer() const { return *mixer_; }
    int rate() const { return mixer_->rate(); }

    // False when the output has failed or mixes as many outputs as it can.
    bool attach(AudioOutput& output);
    void chain(AudioOutput& after, AudioOutput& next);
    // Takes the output out of the mix and ends its use; when this returns nothing touches it.
    void release(AudioOutput& output);
    void play(AudioOutput& output);
    void pause(AudioOutput& output);
    void halt(AudioOutput& output);
    std::string failure() const;

private:
    friend class OutputRegistry;
    bool lost() const;  // the backend has gone and recover() has not yet replaced it
    bool failed() const { return failed_.load(); }
    // Runs on the registry's thread: replaces a lost backend, or fails the outputs.
    void recover();
    bool install(std::unique_ptr<OutputBackend> backend, std::string& error);
    void fail(const std::string& reason);
    bool anyHeld() const;
    // Drops what is queued, or what a backend to come would play again.
    void dropQueued();

    std::unique_ptr<Mixer> mixer_;
    mutable std::mutex lock_;  // the owners' calls and the swap of the backend
    std::unique_ptr<OutputBackend> backend_;
    bool serverBackend_ = false;  // the backend plays on the sound server
    std::string failure_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> recovering_{false};
    // The registry's, under its lock.
    bool counted_ = false;  // opened by the registry, which counts its uses
    int uses_ = 0;
    std::chrono::steady_clock::time_point lastUse_;
};

}  // namespace media

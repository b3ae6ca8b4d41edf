#pragma once
// The engine's one audio output, opened with the first file and kept open while files are open:
// a stream on the PulseAudio (or PipeWire) server where there is one, otherwise an SDL device
// (ALSA, or SDL's dummy driver in tests). Closing an SDL device joins SDL's audio thread, which
// first lets the output drain for two callback periods: a device per file would make every
// close wait that long. Instead the AudioOutput of each open file attaches to this output and
// detaches when it closes, and the callback (the stream's or SDL's) mixes the attached outputs
// that are playing. An output that no file has used for a few seconds is closed by a thread of
// the engine's own, which lives as long as the program once audio has started, so that a player
// that stands still costs neither this program nor the sound server anything; the next open
// opens a new one.
//
// The format is fixed when the output opens: 32-bit float, stereo, at the server's rate, or the
// rate that the system's default output prefers (44.1 kHz where SDL cannot tell). Each AudioOutput converts its sound
// to it. Acquire, attach, chain and release belong to the owners' threads and share a lock that the callback never
// takes.
//
// The server's stream keeps half a second queued, against drop-outs on a busy machine. So that
// Play, Pause and Stop are still heard at once, it is given sound only, never silence (with
// nothing to play it runs empty and a sound that starts goes first); an output that is the only
// one sounding holds the stream (corks it) when it pauses, and drops what is queued when it
// stops.
//
// Gapless: an output may be chained after another instead of attached. It is not mixed on its
// own; when the output before it hands over its last frame, the callback goes on with the
// chained one in the same period, at the very next frame. Releasing the output before hands its
// place in the mix to the chained one; releasing the chained one first cancels it.

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace media {

class AudioOutput;
class PulseStream;

class SharedOutput {
public:
    // The engine's output, opened on the first call, and opened anew after it was closed for
    // want of use or when SDL has lost it (the system's output went away) and nothing uses it
    // any more. Counts a use until release(). nullptr with the reason when there is no output.
    static SharedOutput* Acquire(std::string& error);

    // The callback asks the output for sound from here until release(). False when the device
    // already mixes as many outputs as it can.
    bool attach(AudioOutput& output);
    // Detaches the output if it is attached and ends its use; when this returns, the callback
    // no longer touches it.
    void release(AudioOutput& output);
    // Chains `next`, which is neither attached nor chained, after `after`, which has nothing
    // chained yet.
    void chain(AudioOutput& after, AudioOutput& next);
    // Pausing `output`: true when it holds the whole stream still (it is the only one sounding),
    // so that it goes on from the very frame heard last; false when it must halt instead.
    bool hold(AudioOutput& output);
    // `output` starts or goes on, after what is queued; a stream held for it goes on.
    void play(AudioOutput& output);
    // `output`, halted or released, took sound that may not have been heard yet: when nothing
    // else sounds, what is queued is dropped.
    void drop(AudioOutput& output);
    // How long the sound taken from the outputs now takes to be heard, as far as it is known.
    std::chrono::steady_clock::duration unheard() const;

    // Returns once no callback is under way: one that is running when this is called may still
    // have read what the caller has just changed.
    void waitForCallback() const;

    // An output with no device, for rendering offline: nothing calls back by itself, render()
    // mixes what the attached outputs give, as the callback would. It counts no uses.
    static std::unique_ptr<SharedOutput> Offline(int rate);
    void render(float* out, std::size_t frames);
    ~SharedOutput();  // closes the device: waits for SDL's thread to drain and end

    int rate() const { return have_.freq; }
    int channels() const { return have_.channels; }

private:
    static constexpr std::size_t kOutputs = 16;

    SharedOutput() = default;
    static SharedOutput* Open(std::string& error);
    static SharedOutput* OpenSdl(std::string& error);
    static void CloseUnused();  // the engine's thread that closes devices
    bool lost() const;
    bool alone(const AudioOutput& output) const;  // no other output sounds
    static void SDLCALL Callback(void* self, Uint8* out, int length);
    static std::size_t Fill(void* self, float* out, std::size_t samples, std::chrono::steady_clock::time_point heard);
    // `heard` is when `out[0]` is due to be heard. Returns how many samples hold the outputs'
    // sound; silence follows up to `samples`.
    std::size_t mix(float* out, std::size_t samples, std::chrono::steady_clock::time_point heard);
    // Takes from `output` and, once it has handed over its last frame, from the output chained
    // after it; returns how many samples it wrote.
    std::chrono::steady_clock::duration SamplesLast(std::size_t samples) const;  // how long they sound
    // `heard` is when `to[0]` is due to be heard.
    std::size_t takeChained(AudioOutput& output, float* to, std::size_t samples,
                            std::chrono::steady_clock::time_point heard) const;

    std::unique_ptr<PulseStream> server_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    bool offline_ = false;
    int uses_ = 0;  // under the owners' lock, like the time of the last release
    std::chrono::steady_clock::time_point lastUse_;
    std::array<std::atomic<AudioOutput*>, kOutputs> attached_{};
    AudioOutput* holder_ = nullptr;  // the paused output that holds the stream, the owners'
    std::vector<float> scratch_;     // the callback's
    std::atomic<bool> busy_{false};  // a callback is under way
};

}  // namespace media

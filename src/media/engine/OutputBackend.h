#pragma once
// What the mixer's sound is played on: a stream on the sound server (PulseBackend), an SDL
// device (SdlBackend), and on Windows a WASAPI stream. A backend asks the mixer for sound on a
// thread of its own (Mixer::pull) and tells it when the frames it wrote are heard
// (Mixer::heardAt); everything else about playback lives in the mixer and the shared output, so a
// new backend touches neither.
//
// The calls below come from the owners' threads, never from the backend's own thread, and each
// returns within a bound however the system's sound service behaves: none waits for an answer.

#include <cstdint>
#include <string>

namespace media {

class Mixer;

class OutputBackend {
public:
    virtual ~OutputBackend() = default;

    // Plays the mixer's sound from here on, held from the start when `held`. False with the
    // reason when the system's sound service refuses, or does not answer in time.
    virtual bool start(Mixer& mixer, bool held, std::string& error) = 0;

    virtual int rate() const = 0;  // frames a second; the mixer's sound is 32-bit float stereo at it

    // Whether hold() can stop the sound at once and keep what is queued.
    virtual bool canHold() const = 0;
    // Held: the sound stops where it is heard and what is queued waits; false goes on from there.
    virtual void hold(bool held) = 0;
    // Drops everything written and not yet heard.
    virtual void dropQueued() = 0;
    // The last `frames` frames written, as far as they are not yet heard, are taken back: what is
    // written next takes their place.
    virtual void unwrite(std::uint64_t frames) = 0;
    // There is sound to play: ask the mixer for it now rather than at the next request.
    virtual void wake() = 0;
    // The system's sound service or device has gone; nothing written from now on is heard.
    virtual bool lost() const = 0;
};

}  // namespace media

#pragma once
// Plays the messages of a MIDI file on a synthesizer at their times: each message is sent at the
// frame where it falls, between the stretches of sound that the synthesizer renders, and exactly
// the file's length is rendered, so that what the file's reader accepts is what sounds, and its
// length is the length heard.

#include "media/engine/MidiFile.h"

namespace media {

// What the sequencer plays on: a synthesizer of 16 MIDI channels and stereo sound.
class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    virtual void reset() = 0;  // silent, every channel as at power-on
    virtual void send(const MidiMessage& message) = 0;
    // Renders `frames` stereo frames, interleaved, into `out`; false when it cannot.
    virtual bool render(float* out, long frames) = 0;
};

class MidiSequencer {
public:
    // Plays `events`, which are open, at `rate` frames a second on `synth`, which it resets.
    MidiSequencer(const MidiEvents& events, int rate, MidiSynth& synth);

    long long frames() const { return frames_; }  // the whole file's
    // Renders up to `count` frames into `out`, each message due in them sent at its frame;
    // returns how many frames it rendered: 0 at the end, -1 when the synthesizer failed.
    long render(float* out, long count);
    void rewind();

private:
    void fetch();  // the next message to send, if any

    MidiEvents events_;
    int rate_;
    MidiSynth& synth_;
    long long frames_;
    long long made_ = 0;
    bool pending_ = false;
    MidiEvent next_;
    long long nextFrame_ = 0;
};

}  // namespace media

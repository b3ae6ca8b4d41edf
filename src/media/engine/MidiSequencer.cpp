/*
 * Plays a MidiEvents reader on a MidiSynth: each event's microsecond time becomes a frame, and
 * render() alternates sending every due message with rendering up to the next message's frame,
 * stopping at the last event's frame.
 */
#include "media/engine/MidiSequencer.h"

#include <algorithm>

namespace media {

namespace {

// Truncates toward zero; at 44100 frames a second, 1000 us gives 44100000000 / 1000000 = frame 44.
long long FrameAt(long long us, int rate) { return us * rate / 1000000; }

}  // namespace

MidiSequencer::MidiSequencer(const MidiEvents& events, int rate, MidiSynth& synth)
    : events_(events), rate_(rate), synth_(synth), frames_(FrameAt(events.lengthUs(), rate)) {
    rewind();
}

void MidiSequencer::rewind() {
    synth_.reset();
    events_.rewind();
    made_ = 0;
    // Loads the first message so that render() finds it pending.
    fetch();
}

void MidiSequencer::fetch() {
    pending_ = events_.next(next_);
    if (pending_) nextFrame_ = FrameAt(next_.us, rate_);
}

long MidiSequencer::render(float* out, long count) {
    // The synthesizer sounds on past the last event (releases, echo); the file ends at it.
    count = long(std::min<long long>(count, frames_ - made_));
    if (count <= 0) return 0;
    for (long done = 0; done < count;) {
        // Messages sharing a frame all go out before that frame is rendered, in the order the
        // reader gave them.
        while (pending_ && nextFrame_ <= made_ + done) {
            synth_.send(next_.message);
            fetch();
        }
        const long until = pending_ ? long(std::min<long long>(count, nextFrame_ - made_)) : count;
        if (!synth_.render(out + 2 * done, until - done)) return -1;
        done = until;
    }
    made_ += count;
    return count;
}

}  // namespace media

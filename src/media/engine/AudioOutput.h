#pragma once
// One stream of sound to the system's audio output: the decoding thread puts float frames in;
// a SoundConverter converts them to the format of the engine's shared output; a lock-free ring
// hands them to the mixer, which counts the frames it has taken and where on its time line they
// went, so that the position is what has been heard.
//
// Each output is in one state (OutputState); the shared output moves it from one to another
// through enter(), and the mixer starts a chained output by itself.
//
// The producer side (put, endOfInput, pump, wantsInput) belongs to one thread at a time;
// start, pause, halt, flush and the questions may be called from the owner's thread; take is the
// backend thread's, and so is startChained.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/engine/SoundConverter.h"
#include "media/engine/SpscRing.h"

namespace media {

class SharedOutput;

enum class OutputState : std::uint8_t {
    Ready,    // open and not yet started: nothing is taken
    Playing,  // the mixer takes its sound
    Held,     // paused by holding the whole stream: what is queued of it waits to be heard
    Paused,   // paused by taking nothing more
    Stopped,  // stopped: nothing more is taken, what was queued and not heard is dropped
    Failed,   // the system's output went away for good
};

class AudioOutput {
public:
    // What a new stream is played on and told.
    struct Place {
        SharedOutput* shared = nullptr;  // nullptr: the engine's output, opened on the first call
        AudioOutput* after = nullptr;    // chained after this stream instead of attached to the mix
        int endNotice = -1;              // an end notice (EndNotice.h) that learns when the last frame is taken
    };
    // A stream for sound of the given rate and channel count, ready. nullptr with the reason
    // when there is no output.
    static std::unique_ptr<AudioOutput> Open(int rate, int channels, const Place& place, std::string& error);
    ~AudioOutput();  // leaves the shared output, which stays open
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Producer side.
    void put(const float* frames, long count);
    void endOfInput();  // no more input: what is in the converter goes out, then the end
    void pump();        // moves converted sound into the ring, as far as it has room
    bool wantsInput() const;
    std::uint64_t ringFrames() const { return ringFrames_; }  // moved to the ring since the start

    void start();  // plays from where it is heard, or goes on after a pause
    void pause();  // what was heard last is what is heard when start() goes on
    // The mixer takes nothing more; when this returns it no longer touches the ring. What was
    // taken and not yet heard is not heard.
    void halt();
    // Drops all sound not yet played and counts from zero again; only while not playing and
    // while no thread is on the producer side.
    void flush();

    OutputState state() const { return state_.load(); }
    void enter(OutputState state);                                 // the shared output's: see SharedOutput
    std::uint64_t playedFrames() const { return played_.load(); }  // taken by the mixer
    // Heard by now; halted, where the sound goes on.
    std::uint64_t heardFrames() const;
    std::uint64_t unheardFrames() const;  // taken and not yet heard, whatever the state
    int rate() const;
    bool complete() const { return finished_.load(std::memory_order_acquire); }  // the ring holds the last of it
    bool drained() const { return drained_.load(std::memory_order_acquire); }    // the mixer took the last
    bool ended() const;                                                          // the last frame has been heard
    std::uint64_t endAt() const { return endAt_.load(); }  // once drained: the time line's index after the last frame
    // Taken to the end and playing: milliseconds until the last frame is heard; 0 otherwise.
    int msUntilEnd() const;
    // Taken sound of it may still be heard, now or once the stream goes on.
    bool sounding() const;
    std::string failure() const;  // why the output failed; empty while it has not
    void notifyEnd() const;       // adds 1 to the end notice, if there is one

    // The mixer's side: copies up to `frames` frames to `to` while playing, counts them as
    // taken at index `at` of the time line, and returns how many it copied. `wanting` is set
    // when it had less than asked and more is to come.
    std::size_t take(float* to, std::size_t frames, std::uint64_t at, bool& wanting);
    void startChained();  // the output before it has ended: it plays from here on

private:
    friend class Mixer;         // links chained outputs
    friend class SharedOutput;  // reads the link
    static constexpr int kFrameBytes = 2 * int(sizeof(float));
    AudioOutput() = default;

    SharedOutput* shared_ = nullptr;
    int inputRate_ = 0;
    int inputChannels_ = 0;
    // Frames put in, and frames moved to the ring, since the start; once the input has ended,
    // exactly the converted length of what was put in reaches the ring.
    std::uint64_t inputFrames_ = 0;
    std::uint64_t ringFrames_ = 0;
    std::uint64_t lastFrame_ = UINT64_MAX;
    std::unique_ptr<SoundConverter> converter_;
    std::unique_ptr<SpscRing> ring_;
    std::vector<float> scratch_;
    bool inputEnded_ = false;
    int endNotice_ = -1;
    std::atomic<OutputState> state_{OutputState::Ready};
    std::atomic<bool> finished_{false};  // the ring holds the last of the sound
    std::atomic<bool> drained_{false};   // the mixer has taken the last of it
    std::atomic<std::uint64_t> played_{0};
    // Where the frames taken last went: the time line's index of frame 0 of this output. The end:
    // the index after the last frame.
    std::atomic<std::int64_t> offset_{0};
    std::atomic<std::uint64_t> endAt_{0};
    std::atomic<AudioOutput*> next_{nullptr};  // chained after this one; read by the mixer
    AudioOutput* previous_ = nullptr;          // the one this is chained after, the owner's
};

}  // namespace media

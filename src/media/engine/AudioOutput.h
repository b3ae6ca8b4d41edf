#pragma once
// One stream of sound to the system's audio output: the decoding thread puts float frames in;
// SDL_AudioStream converts them to the format of the engine's shared output; a lock-free ring
// hands them to the shared output's callback, which counts the frames it has taken.
//
// The producer side (put, endOfInput, pump, wantsInput) belongs to one thread at a time;
// start, halt, flush and the questions may be called from the owner's thread; take is the
// callback's, and so is start for a chained output that the callback starts by itself.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/engine/SpscRing.h"

namespace media {

class SharedOutput;

class AudioOutput {
public:
    // What a new stream is played on and told.
    struct Place {
        SharedOutput* shared = nullptr;  // nullptr: the engine's output, opened on the first call
        AudioOutput* after = nullptr;    // chained after this stream instead of attached to the mix
        int endNotice = -1;              // an eventfd that learns when the last frame is taken
    };
    // A stream for sound of the given rate and channel count, halted. nullptr with the reason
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

    void start();  // the callback takes sound from the ring (again)
    // What was heard last is what is heard when start() goes on; the callback may go on taking.
    void pause();
    // The callback takes nothing more; when this returns it no longer touches the ring. What
    // was taken and not yet heard is not heard.
    void halt();
    // Drops all sound not yet played and counts from zero again; only while halted and while
    // no thread is on the producer side.
    void flush();

    std::uint64_t playedFrames() const;  // taken by the callback
    std::uint64_t heardFrames() const;   // as far as the output knows, heard by now
    int rate() const;
    bool complete() const { return finished_.load(std::memory_order_acquire); }  // the ring holds the last of it
    bool drained() const { return drained_.load(std::memory_order_acquire); }    // the callback took the last

    // The callback's side: copies up to `samples` samples of the output's format to `to` while
    // started, counts them as played, and returns how many it copied. `heard` is when the
    // first of them is due to be heard: the time the last one is heard is kept (endHeardAt).
    std::size_t take(float* to, std::size_t samples, std::chrono::steady_clock::time_point heard);
    // When the last frame is due to be heard, once the callback has taken it.
    std::chrono::steady_clock::time_point endHeardAt() const;

private:
    friend class SharedOutput;  // links chained outputs
    AudioOutput() = default;
    void stopTaking();

    SharedOutput* shared_ = nullptr;
    int inputRate_ = 0;
    int inputChannels_ = 0;
    int frameBytes_ = 0;
    // Frames put in, and frames moved to the ring, since the start; once the input has ended,
    // exactly the converted length of what was put in reaches the ring.
    std::uint64_t inputFrames_ = 0;
    std::uint64_t ringFrames_ = 0;
    std::uint64_t lastFrame_ = UINT64_MAX;
    SDL_AudioStream* converter_ = nullptr;
    std::unique_ptr<SpscRing> ring_;
    std::vector<std::uint8_t> scratch_;
    bool inputEnded_ = false;
    std::atomic<bool> running_{false};   // the callback may take sound
    std::atomic<bool> finished_{false};  // the ring holds the last of the sound
    std::atomic<bool> drained_{false};   // the callback has taken the last of it
    std::atomic<std::uint64_t> playedBytes_{0};
    int endNotice_ = -1;
    std::atomic<std::chrono::steady_clock::rep> endHeardAt_{0};
    std::atomic<AudioOutput*> next_{nullptr};  // chained after this one; read by the callback
    AudioOutput* previous_ = nullptr;          // the one this is chained after, the owner's
};

}  // namespace media

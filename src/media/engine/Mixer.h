#pragma once
// Mixes the sound of the open files' outputs for one backend, 32-bit float stereo at the
// backend's rate, and keeps the time line of what it wrote: every frame written has an index
// (counted from the first), the backend says when which index is heard, and each output knows
// the index of its own frames, so its position is what has been heard of it, not what was taken.
//
// Gapless: an output may be chained after another instead of attached. It is not mixed on its
// own; when the output before it hands over its last frame, the mix goes on with the chained one
// in the same pull, at the very next frame. Detaching the output before hands its place in the
// mix to the chained one; detaching the chained one first cancels it.
//
// The last second written is kept, so that a backend that replaces a lost one can play again
// what was written and not heard.
//
// pull() belongs to the backend's thread and neither locks nor waits; the rest belongs to the
// owners' threads. rewindTo() and resendFrom() are called with the backend's thread kept out.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace media {

class AudioOutput;

class Mixer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kChannels = 2;

    explicit Mixer(int rate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int rate() const { return rate_; }

    // The owners' side of the mix.
    bool attach(AudioOutput& output);  // false when as many outputs as it can mix are attached
    // Chains `next`, which is neither attached nor chained, after `after`, which has nothing
    // chained yet.
    void chain(AudioOutput& after, AudioOutput& next);
    // Takes `output` out of the mix or out of its chain; the output chained after it moves up.
    // When this returns, no pull touches it.
    void detach(AudioOutput& output);
    // Returns once no pull is under way: one that is running when this is called may still have
    // read what the caller has just changed.
    void waitForPull() const;
    // No output but `output` and those chained with it is sounding.
    bool alone(const AudioOutput& output) const;
    // Calls `visit` for each attached output and each output chained after it.
    template <class Visit>
    void forEach(Visit visit) const {
        for (const std::atomic<AudioOutput*>& slot : attached_) {
            for (AudioOutput* output = slot.load(); output; output = Next(*output)) visit(*output);
        }
    }

    // The time line. written(): the index after the last frame written. heard(): the index of
    // the frame heard now, as far as the backend has said.
    std::uint64_t written() const { return written_.load(); }
    std::uint64_t heard() const;
    // The backend's word: `frame` is heard at `when`, and the frames after it follow at the rate
    // while `moving`, up to `limit` at most; otherwise the sound stands still at `frame`.
    void heardAt(std::uint64_t frame, Clock::time_point when, bool moving, std::uint64_t limit = UINT64_MAX);
    // The sound stands still where it is heard now (the backend holds it, or has gone).
    void standStill();
    // What is pulled next is written from `frame` on (it is not yet heard): the frames after it
    // were taken back (unwritten, or dropped).
    void rewindTo(std::uint64_t frame);
    // For a new backend: the frames from `frame` up to what was written are pulled again first,
    // as they were, then the mix goes on. forgetResend() drops what is left of them.
    void resendFrom(std::uint64_t frame);
    void forgetResend() { resendEnd_.store(0); }
    // The frame written at `frame`, while it is still kept; false when it is not.
    bool writtenFrame(std::uint64_t frame, float* stereo) const;

    // The backend's side. Fills `out` with up to `frames` frames and returns how many hold
    // sound; silence follows up to `frames`. When `padded`, the silence after the sound is
    // written too (the device plays whole periods); otherwise only the sound is. `wanting`: an
    // output that is playing had less sound ready than was asked, and will have more.
    struct Pulled {
        std::size_t frames = 0;
        bool wanting = false;
    };
    Pulled pull(float* out, std::size_t frames, bool padded);

private:
    static constexpr std::size_t kOutputs = 16;
    static constexpr std::size_t kPullFrames = 2048;  // mixed at a time

    static AudioOutput* Next(const AudioOutput& output);
    std::size_t mix(float* out, std::size_t frames, std::uint64_t at, bool& wanting);
    // Takes from `output` and, once it has handed over its last frame, from the output chained
    // after it; returns how many frames it wrote. `at` is the index of `to[0]`.
    std::size_t takeChained(AudioOutput& output, float* to, std::size_t frames, std::uint64_t at, bool& wanting);
    void keep(const float* frames, std::size_t count, std::uint64_t at);

    const int rate_;
    std::array<std::atomic<AudioOutput*>, kOutputs> attached_{};
    std::vector<float> scratch_;  // the pull's
    std::atomic<bool> busy_{false};

    std::atomic<std::uint64_t> written_{0};
    mutable std::atomic<std::uint64_t> floor_{0};  // heard() returned this last: it never goes back
    std::atomic<std::uint64_t> resendEnd_{0};
    std::vector<float> history_;  // the last frames written, by index modulo its length

    mutable std::mutex clockLock_;  // held for a few loads and stores, never while waiting
    std::uint64_t clockFrame_ = 0;
    Clock::time_point clockWhen_{};
    bool clockMoving_ = false;
    std::uint64_t clockLimit_ = UINT64_MAX;
};

}  // namespace media

#include "media/engine/SoundConverter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace media {

namespace {

// A windowed-sinc resampler: each output frame is the input around its time weighed by a
// low-pass kernel of kTaps input frames either side, read from a table of kPhases steps a frame
// with linear interpolation between them. Where the rates are the same, the frames pass as
// they are.
constexpr int kTaps = 16;
constexpr int kPhases = 256;
using Index = long long;  // of input or output frames
constexpr double kPi = 3.14159265358979323846;

// The kernel, by the distance from the output frame's time in steps of the cut-off's period
// (input frames times `cutoff`), from 0 to kTaps, under a Blackman window; `cutoff` is the
// fraction of the input's Nyquist frequency that passes.
std::vector<float> Kernel(double cutoff) {
    std::vector<float> table(std::size_t(kTaps * kPhases + 2));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double x = double(i) / kPhases;
        const double sinc = x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double w =
            x >= kTaps ? 0.0 : 0.42 + 0.5 * std::cos(kPi * x / kTaps) + 0.08 * std::cos(2 * kPi * x / kTaps);
        table[i] = float(cutoff * sinc * w);
    }
    return table;
}

}  // namespace

struct SoundConverter::State {
    int rate = 0;
    int channels = 0;
    int outputRate = 0;
    bool same = false;  // no resampling
    std::vector<float> kernel;
    // Stereo input frames not yet left behind, the first standing at input frame `base`; the
    // time of the next output frame, in input frames.
    std::vector<float> input;
    Index base = 0;
    Index putFrames = 0;
    Index made = 0;  // output frames made
    bool flushed = false;
    std::vector<float> output;  // stereo frames made and not yet taken
    std::size_t taken = 0;      // of `output`, in frames

    void resample();
    double timeOf(Index frame) const { return double(frame) * rate / outputRate; }
};

std::unique_ptr<SoundConverter> SoundConverter::Make(int rate, int channels, int outputRate, std::string& error) {
    if (rate <= 0 || outputRate <= 0 || channels <= 0) {
        error = "The sound cannot be converted for the audio output (" + std::to_string(channels) + " channels at " +
                std::to_string(rate) + " Hz)";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->rate = rate;
    state->channels = channels;
    state->outputRate = outputRate;
    state->same = rate == outputRate;
    if (!state->same) state->kernel = Kernel(std::min(1.0, double(outputRate) / rate));
    return std::unique_ptr<SoundConverter>(new SoundConverter(std::move(state)));
}

SoundConverter::SoundConverter(std::unique_ptr<State> state) : state_(std::move(state)) {}

SoundConverter::~SoundConverter() = default;

void SoundConverter::put(const float* frames, long count) {
    State& s = *state_;
    std::vector<float>& to = s.same ? s.output : s.input;
    // Mono is heard on both sides; of more channels the first two are the front left and right.
    for (long i = 0; i < count; ++i) {
        const float* frame = frames + i * s.channels;
        to.push_back(frame[0]);
        to.push_back(s.channels > 1 ? frame[1] : frame[0]);
    }
    s.putFrames += count;
    if (!s.same) s.resample();
}

void SoundConverter::State::resample() {
    const double scale = std::min(1.0, double(outputRate) / rate);  // kernel steps per input frame
    const Index have = base + Index(input.size() / 2);
    for (;;) {
        const double at = timeOf(made);
        const auto centre = Index(std::floor(at));
        // Before the end every frame needs kTaps frames after it; at the end there are none.
        const Index reach = Index(std::ceil(kTaps / scale));
        if (!flushed && centre + reach >= have) break;
        if (flushed && at >= double(putFrames)) break;
        float left = 0, right = 0;
        for (Index k = centre - reach + 1; k <= centre + reach; ++k) {
            if (k < base || k >= have) continue;  // silence before the start and after the end
            const double x = std::abs(at - double(k)) * scale * kPhases;
            const auto i = std::size_t(x);
            if (i + 1 >= kernel.size()) continue;
            const double frac = x - double(i);
            const float weight = float(kernel[i] + (kernel[i + 1] - kernel[i]) * frac);
            left += weight * input[std::size_t(k - base) * 2];
            right += weight * input[std::size_t(k - base) * 2 + 1];
        }
        output.push_back(left);
        output.push_back(right);
        ++made;
    }
    // What no output frame to come reaches any more is let go.
    const Index needed = Index(std::floor(timeOf(made))) - Index(std::ceil(kTaps / scale));
    if (needed > base) {
        const auto drop = std::size_t(std::min<Index>(needed - base, Index(input.size() / 2)));
        input.erase(input.begin(), input.begin() + std::ptrdiff_t(drop * 2));
        base += Index(drop);
    }
}

void SoundConverter::flush() {
    State& s = *state_;
    s.flushed = true;
    if (!s.same) s.resample();
}

long SoundConverter::available() const { return long(state_->output.size() / 2 - state_->taken); }

long SoundConverter::get(float* out, long frames) {
    State& s = *state_;
    const long count = std::min(frames, available());
    std::copy_n(s.output.begin() + std::ptrdiff_t(s.taken * 2), count * 2, out);
    s.taken += std::size_t(count);
    if (s.taken * 2 == s.output.size()) {
        s.output.clear();
        s.taken = 0;
    } else if (s.taken > 8192) {
        s.output.erase(s.output.begin(), s.output.begin() + std::ptrdiff_t(s.taken * 2));
        s.taken = 0;
    }
    return count;
}

void SoundConverter::clear() {
    State& s = *state_;
    s.input.clear();
    s.output.clear();
    s.taken = 0;
    s.base = s.putFrames = s.made = 0;
    s.flushed = false;
}

}  // namespace media

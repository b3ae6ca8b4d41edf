// The resampler that converts a file's sound to the output's rate on Windows, where the mix
// format's rate (often 48 kHz) is seldom the file's: frames pass as they are where the rates are
// the same (a mono file heard on both sides), and at another rate the sound keeps its pitch and
// level and comes out at its converted length.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/engine/SoundConverter.h"

namespace {

using media::SoundConverter;

// Everything `converter` gives once `input` (of `channels`) is put in, in blocks, and flushed.
std::vector<float> Convert(SoundConverter& converter, const std::vector<float>& input, int channels) {
    const long frames = long(input.size()) / channels;
    for (long at = 0; at < frames; at += 1000) {
        converter.put(input.data() + at * channels, std::min(1000L, frames - at));
    }
    converter.flush();
    std::vector<float> output(std::size_t(converter.available()) * 2);
    EXPECT_EQ(converter.get(output.data(), long(output.size() / 2)), long(output.size() / 2));
    return output;
}

std::unique_ptr<SoundConverter> Make(int rate, int channels, int outputRate) {
    std::string error;
    auto converter = SoundConverter::Make(rate, channels, outputRate, error);
    EXPECT_NE(converter, nullptr) << error;
    return converter;
}

TEST(SoundConverter, SameRatePassesTheFramesAsTheyAre) {
    std::vector<float> mono(2500);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = float(i) / 4096;
    auto converter = Make(44100, 1, 44100);
    const std::vector<float> heard = Convert(*converter, mono, 1);
    ASSERT_EQ(heard.size(), 2 * mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        ASSERT_EQ(heard[2 * i], mono[i]) << i;
        ASSERT_EQ(heard[2 * i + 1], mono[i]) << i;
    }
    // Cleared, it starts anew.
    converter->clear();
    EXPECT_EQ(converter->available(), 0);
    EXPECT_EQ(Convert(*converter, mono, 1), heard);
}

TEST(SoundConverter, AnotherRateKeepsPitchLevelAndLength) {
    const struct {
        int rate, outputRate;
    } cases[] = {{44100, 48000}, {48000, 44100}, {22050, 48000}, {96000, 48000}, {8000, 44100}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.rate) + " -> " + std::to_string(c.outputRate);
        // A second of a 1 kHz tone at half the full scale, stereo.
        std::vector<float> tone(std::size_t(c.rate) * 2);
        for (int i = 0; i < c.rate; ++i)
            tone[2 * std::size_t(i)] = tone[2 * std::size_t(i) + 1] =
                0.5f * float(std::sin(2 * M_PI * 1000 * i / c.rate));
        auto converter = Make(c.rate, 2, c.outputRate);
        const std::vector<float> heard = Convert(*converter, tone, 2);
        const int frames = int(heard.size() / 2);
        // At least the converted length, which the output takes, and no more than a frame besides.
        EXPECT_GE(frames, c.outputRate) << name;
        EXPECT_LE(frames, c.outputRate + 1) << name;
        // Away from the edges, where the filter reaches past the sound.
        float peak = 0;
        int crossings = 0;
        const int from = c.outputRate / 20, to = frames - c.outputRate / 20;
        for (int i = from; i < to; ++i) {
            peak = std::max(peak, std::fabs(heard[2 * std::size_t(i)]));
            crossings += heard[2 * std::size_t(i) - 2] < 0 && heard[2 * std::size_t(i)] >= 0;
            ASSERT_EQ(heard[2 * std::size_t(i)], heard[2 * std::size_t(i) + 1]) << name;
        }
        EXPECT_NEAR(peak, 0.5f, 0.01f) << name;
        EXPECT_NEAR(crossings * double(c.outputRate) / (to - from), 1000, 3) << name;
    }
}

}  // namespace

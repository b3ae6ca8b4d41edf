// The engine's mix rendered offline, with no audio backend: a track chained after another one
// starts at the very frame after the other's last, in the same period, whatever the two rates;
// handing the finished track's place over keeps it so; a cancelled chain is never heard.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "media/engine/SharedOutput.h"
#include "media/engine/SourceFactory.h"
#include "media/engine/StreamDevice.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using media::StreamDevice;

constexpr std::size_t kPeriod = 441;  // frames a render, not a divisor of the tracks' lengths

// The samples of a mono file as the engine reads them.
std::vector<float> Samples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> samples(std::size_t(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

class Render : public ::testing::Test {
protected:
    std::unique_ptr<StreamDevice> Open(const std::string& path, StreamDevice* after = nullptr) {
        std::string error;
        std::unique_ptr<media::Source> source = media::OpenSource(path, error);
        EXPECT_NE(source, nullptr) << error;
        media::AudioOutput::Place place;
        place.shared = output.get();
        if (after) place.after = &after->output();
        std::unique_ptr<StreamDevice> device = StreamDevice::Open(std::move(source), place, error);
        EXPECT_NE(device, nullptr) << error;
        // Tracks this short are decoded whole ahead of the output.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!device->output().complete() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return device;
    }
    // Renders `frames` frames, as a device would that plays what it is given at once, and keeps
    // the left channel.
    void Take(std::size_t frames) {
        std::vector<float> stereo(kPeriod * 2);
        media::Mixer& mixer = output->mixer();
        for (std::size_t done = 0; done < frames; done += kPeriod) {
            mixer.pull(stereo.data(), kPeriod, true);
            mixer.heardAt(mixer.written(), std::chrono::steady_clock::now(), false);
            for (std::size_t i = 0; i < kPeriod; ++i) left.push_back(stereo[2 * i]);
        }
    }
    static std::unique_ptr<media::SharedOutput> Offline(int rate) {
        return std::make_unique<media::SharedOutput>(std::make_unique<media::Mixer>(rate), nullptr);
    }

    TempDir dir;
    std::unique_ptr<media::SharedOutput> output = Offline(44100);
    std::vector<float> left;
};

TEST_F(Render, TwoChainedTracksRenderAsTheConcatenationOfTheirSamples) {
    const std::string a = fixtures::WriteWav(dir / "a.wav", 300), b = fixtures::WriteWav(dir / "b.wav", 250);
    std::vector<float> expected = Samples(a);
    const std::vector<float> second = Samples(b);
    expected.insert(expected.end(), second.begin(), second.end());

    std::unique_ptr<StreamDevice> first = Open(a);
    std::unique_ptr<StreamDevice> next = Open(b, first.get());
    first->play();
    Take(Samples(a).size() + kPeriod);  // the first has ended and the second sounds
    EXPECT_EQ(first->positionMs(), first->lengthMs());
    EXPECT_GT(next->positionMs(), 0);
    first.reset();  // as the player closes the finished track: the chained one keeps its place
    next->play();
    Take(second.size() + 4 * kPeriod);

    ASSERT_GE(left.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(left[i], expected[i]) << "frame " << i;
    for (std::size_t i = expected.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0.0f) << "frame " << i;
    EXPECT_EQ(next->positionMs(), next->lengthMs());
}

// Tracks at other rates than the output's, far above it too, follow each other with no quiet run
// and are heard whole.
TEST_F(Render, TracksAtOtherRatesFollowEachOtherWithNoQuietRun) {
    struct Case {
        int output;
        int first;
        int second;
    };
    for (const Case c : {Case{48000, 44100, 48000}, Case{44100, 44100, 192000}, Case{44100, 192000, 44100},
                         Case{48000, 768000, 352800}, Case{44100, 384000, 8000}}) {
        const std::string name = std::to_string(c.first) + " Hz, then " + std::to_string(c.second) + " Hz, at " +
                                 std::to_string(c.output) + " Hz";
        output = Offline(c.output);
        left.clear();
        std::unique_ptr<StreamDevice> first =
            Open(fixtures::WriteWav(dir / ("a" + std::to_string(c.first) + ".wav"), 300, c.first));
        std::unique_ptr<StreamDevice> next =
            Open(fixtures::WriteWav(dir / ("b" + std::to_string(c.second) + ".wav"), 300, c.second), first.get());
        first->play();
        Take(std::size_t(c.output));

        // From the first sound to the last, no run of 2 ms stays under -60 dB.
        const auto loud = [](float sample) { return std::fabs(sample) >= 0.001f; };
        const auto start = std::find_if(left.begin(), left.end(), loud);
        const auto end = std::find_if(left.rbegin(), left.rend(), loud).base();
        ASSERT_LT(start, end) << name;
        std::size_t quiet = 0, longest = 0;
        for (auto it = start; it != end; ++it) {
            quiet = loud(*it) ? 0 : quiet + 1;
            longest = std::max(longest, quiet);
        }
        EXPECT_LT(longest, std::size_t(c.output / 500)) << name;
        EXPECT_NEAR(double(end - start), 2 * 0.3 * c.output, c.output / 1000.0) << name << ": both whole, within a ms";
        EXPECT_TRUE(next->output().drained()) << name;
        next.reset();
        first.reset();
    }
}

TEST_F(Render, ACancelledChainRendersNothingOfTheSecondTrack) {
    const std::string a = fixtures::WriteWav(dir / "a.wav", 300);
    const std::vector<float> expected = Samples(a);
    std::unique_ptr<StreamDevice> first = Open(a);
    std::unique_ptr<StreamDevice> next = Open(fixtures::WriteWav(dir / "b.wav", 250), first.get());
    first->play();
    next.reset();
    Take(expected.size() + 20 * kPeriod);

    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(left[i], expected[i]) << "frame " << i;
    for (std::size_t i = expected.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0.0f) << "frame " << i;
}

}  // namespace

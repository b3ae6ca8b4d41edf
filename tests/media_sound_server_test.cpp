// The engine's output through a real PulseAudio server, recorded from its sink's monitor: every
// frame of a track is heard once and in order across a chained track and through Pause and
// Continue, and Pause and Stop silence the sound where the position says it is, not after all
// that the server still holds queued; and every track is heard whole, every time, whatever its
// rate and length.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "support/CountedSound.h"
#include "support/EngineDevices.h"
#include "support/Fixtures.h"
#include "support/SoundServerSuite.h"
#include "support/TempDir.h"

namespace {

using counted::ExpectHeard;
using counted::Frames;
using counted::Millis;
using counted::Stretch;
using std::chrono::milliseconds;

class SoundServerOutput : public SoundServerSuite<counted::kRate> {
protected:
    // The device tells `ended`, when given, that it has handed over its last frame.
    static std::unique_ptr<media::Device> Open(const std::string& path, media::Device* after = nullptr,
                                               const EndNotice* ended = nullptr) {
        std::string error;
        std::unique_ptr<media::Device> device =
            OpenEngineDevice(path, {.after = after, .endNotice = ended ? ended->fd() : -1}, error);
        EXPECT_NE(device, nullptr) << error;
        return device;
    }
    // Waits until the device has handed over its last frame, then until it has been heard.
    static void PlayOut(const EndNotice& ended) {
        EXPECT_TRUE(ended.Given(milliseconds(20000)));
        std::this_thread::sleep_for(milliseconds(800));
    }

    TempDir dir;
    EndNotice ended;
};

TEST_F(SoundServerOutput, ChainedTrackIsHeardFromTheFrameAfterTheLast) {
    auto first = Open(counted::WriteWav(dir / "a.wav", 0, 800));
    auto second = Open(counted::WriteWav(dir / "b.wav", 1, 600), first.get(), &ended);
    server->StartRecording();
    first->play();
    PlayOut(ended);
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, Frames(800) - 1);
    EXPECT_EQ(runs[1], (Stretch{1, 0, Frames(600) - 1}));
}

TEST_F(SoundServerOutput, PauseSilencesWhereTheTrackIsHeardAndContinueGoesOnFromThere) {
    auto device = Open(counted::WriteWav(dir / "a.wav", 0, 2000), nullptr, &ended);
    server->StartRecording();
    device->play();
    std::this_thread::sleep_for(milliseconds(700));
    const int paused = device->positionMs();
    device->pause();
    std::this_thread::sleep_for(milliseconds(600));
    ASSERT_TRUE(device->resume());
    PlayOut(ended);
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 3u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), paused, SoundServer::kCommandMs);
    EXPECT_EQ(runs[1].track, -1);
    EXPECT_GE(runs[1].last - runs[1].first, Frames(300));
    ExpectHeard(runs[2], 0, runs[0].last + 1, Frames(2000) - 1);
}

TEST_F(SoundServerOutput, StopDropsWhatTheServerHoldsAndTheNextTrackIsHeardWhole) {
    auto stopped = Open(counted::WriteWav(dir / "a.wav", 0, 2000));
    server->StartRecording();
    stopped->play();
    std::this_thread::sleep_for(milliseconds(700));
    const int at = stopped->positionMs();
    stopped->stop();
    std::this_thread::sleep_for(milliseconds(300));
    auto next = Open(counted::WriteWav(dir / "b.wav", 1, 500), nullptr, &ended);
    next->play();
    PlayOut(ended);
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 3u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), at, SoundServer::kCommandMs);
    EXPECT_EQ(runs[1].track, -1);
    ExpectHeard(runs[2], 1, 0, Frames(500) - 1);
}

// How long each stretch of sound in the recording lasts, in frames; stretches are parted by at
// least 20 ms of silence (a tone crosses zero for a sample or two only).
std::vector<int> Sounds(const std::vector<float>& samples) {
    std::vector<int> sounds;
    int start = -1, lastLoud = -1;
    const int frames = int(samples.size() / 2);
    for (int i = 0; i < frames; ++i) {
        if (std::fabs(samples[2 * std::size_t(i)]) < 0.01f) continue;
        if (start < 0 || i - lastLoud > Frames(20)) {
            if (start >= 0) sounds.push_back(lastLoud - start + 1);
            start = i;
        }
        lastLoud = i;
    }
    if (start >= 0) sounds.push_back(lastLoud - start + 1);
    return sounds;
}

// Each track is played the moment it is open, as the player does, and each is heard whole, every
// time: at rates far above the server's (the decoder's first blocks then give little sound at
// the server's rate), and when a whole track is shorter than what the server waits for before it
// starts a stream.
TEST_F(SoundServerOutput, EveryTrackIsHeardWholeWhateverItsRateAndLength) {
    constexpr int kRuns = 12;
    struct Case {
        int rate;
        int millis;
    };
    for (const Case c : {Case{176400, 150}, Case{192000, 150}, Case{352800, 150}, Case{384000, 150}, Case{768000, 150},
                         Case{44100, 25}}) {
        const std::string path = fixtures::WriteWav(dir / (std::to_string(c.rate) + ".wav"), c.millis, c.rate);
        server->StartRecording();
        for (int run = 0; run < kRuns; ++run) {
            auto device = Open(path);
            device->play();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Until its last frame is heard, and a little more, so that the tracks stand apart.
            while (device->mode() == media::TMPModes::mpPlaying && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(milliseconds(5));
            }
            std::this_thread::sleep_for(milliseconds(100));
        }
        const std::vector<int> sounds = Sounds(server->StopRecording());
        const std::string name = std::to_string(c.rate) + " Hz, " + std::to_string(c.millis) + " ms";
        EXPECT_EQ(sounds.size(), std::size_t(kRuns)) << name << ": " << ::testing::PrintToString(sounds);
        for (const int frames : sounds) EXPECT_NEAR(frames, Frames(c.millis), counted::kUnsure) << name;
    }
}

}  // namespace

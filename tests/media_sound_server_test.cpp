// The engine's output through a real PulseAudio server, recorded from its sink's monitor: every
// frame of a track is heard once and in order across a chained track and through Pause and
// Continue, and Pause and Stop silence the sound where the position says it is, not after all
// that the server still holds queued; and every track is heard whole, every time, whatever its
// rate and length.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "media/engine/SourceFactory.h"
#include "media/engine/StreamDevice.h"
#include "support/Fixtures.h"
#include "support/SoundServer.h"
#include "support/TempDir.h"

namespace {

using media::StreamDevice;
using std::chrono::milliseconds;

constexpr int kRate = 44100;
constexpr int kBlock = 2048;
constexpr float kStep = 1.0f / 4096;
// What Pause and Stop may leave sounding after the position they found: the server's own
// block and the way of the command to it, well under the half second the server holds queued.
constexpr int kSlackMs = 200;
// When a stream starts or goes on after silence, the server mixes it into what the sink has
// already rendered ahead, and the monitor, which had that part already, misses its first few
// milliseconds (as much as with pacat): a recording may begin a stretch this much late.
constexpr int kMonitorMissesMs = 20;

// A stereo float WAV whose every frame names itself: the left channel counts the frames of a
// block of 2048, the right one names the block and the track.
int Frames(int millis) { return kRate * millis / 1000; }
int Millis(int frames) { return frames * 1000 / kRate; }

std::string WriteCounted(const std::string& path, int track, int millis) {
    const int frames = Frames(millis);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> samples(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        samples[2 * std::size_t(i)] = float(i % kBlock + 1) * kStep;
        samples[2 * std::size_t(i) + 1] = float(track * 64 + i / kBlock + 1) * kStep;
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return path;
}

// A stretch of the recording: silence, or frames `first`..`last` of one track in order.
struct Stretch {
    int track = -1;  // -1: silence
    int first = 0;
    int last = 0;
    bool operator==(const Stretch& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stretch& run) {
    if (run.track < 0) return out << "silence of " << run.last - run.first + 1 << " frames";
    return out << "track " << run.track << " frames " << run.first << ".." << run.last;
}

// Frames `from`..`to` of `track` were heard, less what the monitor misses at the start.
void ExpectHeard(const Stretch& heard, int track, int from, int to) {
    EXPECT_EQ(heard.track, track) << heard;
    EXPECT_GE(heard.first, from) << heard;
    EXPECT_LE(heard.first, from + Frames(kMonitorMissesMs)) << heard;
    EXPECT_EQ(heard.last, to) << heard;
}

// The recording as runs, without the silence before the first sound and after the last.
std::vector<Stretch> Stretches(const std::vector<float>& samples) {
    std::vector<Stretch> runs;
    for (std::size_t at = 0; at + 1 < samples.size(); at += 2) {
        const long count = std::lround(samples[at] / kStep) - 1;
        const long block = std::lround(samples[at + 1] / kStep) - 1;
        Stretch frame;
        if (count >= 0 || block >= 0) frame = {int(block / 64), int((block % 64) * kBlock + count), 0};
        frame.last = frame.first;
        if (frame.track < 0) frame.first = frame.last = int(at / 2);
        if (!runs.empty() && runs.back().track == frame.track && runs.back().last + 1 == frame.first) {
            runs.back().last = frame.first;
        } else {
            runs.push_back(frame);
        }
    }
    if (!runs.empty() && runs.front().track < 0) runs.erase(runs.begin());
    if (!runs.empty() && runs.back().track < 0) runs.pop_back();
    return runs;
}

class SoundServerOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        server = new SoundServer(kRate);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    std::unique_ptr<StreamDevice> Open(const std::string& path, StreamDevice* after = nullptr) {
        std::string error;
        std::unique_ptr<media::Source> source = media::OpenSource(path, error);
        EXPECT_NE(source, nullptr) << error;
        media::AudioOutput::Place place;
        if (after) place.after = &after->output();
        std::unique_ptr<StreamDevice> device = StreamDevice::Open(std::move(source), place, error);
        EXPECT_NE(device, nullptr) << error;
        return device;
    }
    // Waits until the device has handed over its last frame, then until it has been heard.
    static void PlayOut(StreamDevice& device) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!device.output().drained() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        std::this_thread::sleep_for(milliseconds(800));
    }

    static SoundServer* server;
    TempDir dir;
};

SoundServer* SoundServerOutput::server = nullptr;

TEST_F(SoundServerOutput, ChainedTrackIsHeardFromTheFrameAfterTheLast) {
    auto first = Open(WriteCounted(dir / "a.wav", 0, 800));
    auto second = Open(WriteCounted(dir / "b.wav", 1, 600), first.get());
    server->StartRecording();
    first->play();
    PlayOut(*second);
    const std::vector<Stretch> runs = Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, Frames(800) - 1);
    EXPECT_EQ(runs[1], (Stretch{1, 0, Frames(600) - 1}));
}

TEST_F(SoundServerOutput, PauseSilencesWhereTheTrackIsHeardAndContinueGoesOnFromThere) {
    auto device = Open(WriteCounted(dir / "a.wav", 0, 2000));
    server->StartRecording();
    device->play();
    std::this_thread::sleep_for(milliseconds(700));
    const int paused = device->positionMs();
    device->pause();
    std::this_thread::sleep_for(milliseconds(600));
    ASSERT_TRUE(device->resume());
    PlayOut(*device);
    const std::vector<Stretch> runs = Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 3u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), paused, kSlackMs);
    EXPECT_EQ(runs[1].track, -1);
    EXPECT_GE(runs[1].last - runs[1].first, Frames(300));
    ExpectHeard(runs[2], 0, runs[0].last + 1, Frames(2000) - 1);
}

TEST_F(SoundServerOutput, StopDropsWhatTheServerHoldsAndTheNextTrackIsHeardWhole) {
    auto stopped = Open(WriteCounted(dir / "a.wav", 0, 2000));
    server->StartRecording();
    stopped->play();
    std::this_thread::sleep_for(milliseconds(700));
    const int at = stopped->positionMs();
    stopped->stop();
    std::this_thread::sleep_for(milliseconds(300));
    auto next = Open(WriteCounted(dir / "b.wav", 1, 500));
    next->play();
    PlayOut(*next);
    const std::vector<Stretch> runs = Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 3u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), at, kSlackMs);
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
            while (!device->output().drained() && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(milliseconds(5));
            }
            std::this_thread::sleep_for(milliseconds(device->msUntilEndHeard() + 100));
        }
        const std::vector<int> sounds = Sounds(server->StopRecording());
        const std::string name = std::to_string(c.rate) + " Hz, " + std::to_string(c.millis) + " ms";
        EXPECT_EQ(sounds.size(), std::size_t(kRuns)) << name << ": " << ::testing::PrintToString(sounds);
        for (const int frames : sounds) EXPECT_NEAR(frames, Frames(c.millis), Frames(kMonitorMissesMs)) << name;
    }
}

}  // namespace

// The engine when the world around it fails, through a real PulseAudio server of the test's own
// that is stopped (SIGSTOP), killed (SIGKILL) and started again, and a source that stalls: no
// call waits on the server without a bound, a device keeps playing through a server that comes
// back and goes on from where the sound stopped, ends as failed when the server is gone for
// good, and comes back by itself after a stall.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "media/engine/Source.h"
#include "support/CountedSound.h"
#include "support/EngineDevices.h"
#include "support/Polling.h"
#include "support/SoundServer.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace {

using counted::ExpectHeard;
using counted::Frames;
using counted::Millis;
using counted::Stretch;
using media::TMPModes;
using polling::Since;
using polling::Within;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The recording without its silences.
std::vector<Stretch> Sounds(const std::vector<float>& recording) {
    std::vector<Stretch> sounds;
    for (const Stretch& run : counted::Stretches(recording)) {
        if (run.track >= 0) sounds.push_back(run);
    }
    return sounds;
}

// Counted sound made as it is read, which stops for `stallMs` once, at `stallAtMs`: as a file on
// a network share or a disk that spins up.
class StallingSource final : public media::Source {
public:
    StallingSource(int millis, int stallAtMs, int stallMs)
        : frames_(Frames(millis)), stallAt_(Frames(stallAtMs)), stallMs_(stallMs) {}
    int rate() const override { return counted::kRate; }
    int channels() const override { return 2; }
    int lengthMs() const override { return Millis(frames_); }
    long read(float* out, long frames) override {
        if (!stalled_ && at_ + frames > stallAt_) {
            stalled_ = true;
            std::this_thread::sleep_for(milliseconds(stallMs_));
        }
        frames = std::min(frames, frames_ - at_);
        counted::Fill(0, at_, frames, out);
        at_ += frames;
        return frames;
    }
    std::string failure() const override { return ""; }
    bool rewind() override {
        at_ = 0;
        return true;
    }

private:
    long frames_, stallAt_, at_ = 0;
    int stallMs_;
    bool stalled_ = false;
};

class Faults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "pulseaudio", 1); }
    std::unique_ptr<media::Device> Open(int track, int millis, media::Device* after, const EndNotice& ended) {
        const std::string path = counted::WriteWav(dir / ("track" + std::to_string(track) + ".wav"), track, millis);
        std::string error;
        std::unique_ptr<media::Device> device =
            OpenEngineDevice(path, {.after = after, .endNotice = ended.fd()}, error);
        EXPECT_NE(device, nullptr) << error;
        return device;
    }

    Watchdog watchdog{std::chrono::seconds(90)};
    SoundServer server{counted::kRate};  // each test's own: some kill it
    TempDir dir;
};

// First of all: the engine has no output open yet, so the open has to reach the server.
TEST_F(Faults, OpeningTheFirstDeviceWhileTheServerIsStoppedReturnsInTime) {
    const std::string path = counted::WriteWav(dir / "a.wav", 0, 1000);
    server.Stop();
    std::unique_ptr<media::Device> device;
    std::string error;
    const auto started = Clock::now();
    EXPECT_TRUE(ReturnsWithin(
        milliseconds(3000), [&] { device = OpenEngineDevice(path, {}, error); }, [&] { server.Continue(); }))
        << "the open waits on the stopped server (it returned " << Since(started) << " ms after it was asked, once "
        << "the server went on)";
    if (device) {
        EXPECT_EQ(error, "");
    } else {
        EXPECT_NE(error, "") << "no device and no reason";
    }
    server.Continue();
}

TEST_F(Faults, CallsOnAPlayingDeviceReturnInTimeWhileTheServerIsStopped) {
    EndNotice ended;
    std::unique_ptr<media::Device> device = Open(0, 3000, nullptr, ended);
    ASSERT_NE(device, nullptr);
    device->play();
    std::this_thread::sleep_for(milliseconds(300));
    struct Call {
        const char* name;
        std::function<void()> run;
        int limitMs;
    };
    const Call calls[] = {
        {"positionMs", [&] { device->positionMs(); }, 300},
        {"mode", [&] { device->mode(); }, 300},
        {"msUntilEndHeard", [&] { device->msUntilEndHeard(); }, 300},
        {"pause", [&] { device->pause(); }, 300},
        {"resume", [&] { device->resume(); }, 300},
        {"positionMs while playing on", [&] { device->positionMs(); }, 300},
        {"stop", [&] { device->stop(); }, 300},
        {"play", [&] { device->play(); }, 300},
        {"destroying the device", [&] { device.reset(); }, 1000},
    };
    server.Stop();
    std::this_thread::sleep_for(milliseconds(200));  // what the engine still had to say to it is stuck
    for (const Call& call : calls) {
        bool continued = false;
        EXPECT_TRUE(ReturnsWithin(milliseconds(call.limitMs), call.run,
                                  [&] {
                                      server.Continue();
                                      continued = true;
                                  }))
            << call.name << " waits on the stopped server";
        if (continued) server.Stop();  // for the next call
    }
    server.Continue();
}

TEST_F(Faults, AServerKilledAndStartedAgainPlaysTheRestOfTheTrackAndTheChainedOne) {
    EndNotice firstEnded, secondEnded;
    std::unique_ptr<media::Device> first = Open(0, 3000, nullptr, firstEnded);
    std::unique_ptr<media::Device> second = Open(1, 800, first.get(), secondEnded);
    ASSERT_TRUE(first && second);
    server.StartRecording();
    first->play();
    std::this_thread::sleep_for(milliseconds(1000));
    server.Kill();
    // A second without a server: the device still plays, as far as anyone asks.
    const auto killed = Clock::now();
    while (Since(killed) < 1000) {
        ASSERT_EQ(first->mode(), TMPModes::mpPlaying) << Since(killed) << " ms after the server was killed";
        std::this_thread::sleep_for(milliseconds(20));
    }
    server.Start();
    EXPECT_TRUE(secondEnded.Given(milliseconds(10000))) << "the chained track never ended";
    std::this_thread::sleep_for(milliseconds(800));  // its end, heard
    EXPECT_EQ(first->positionMs(), first->lengthMs());

    // Before the kill, the track from its start; after it, the rest of it from about where the
    // recording stopped, then the chained track from the very next frame. The recording of
    // either side of the kill is unsure by what the killed server had rendered ahead and what
    // the recorder lost with it, and the engine can only tell by the server's last word what
    // of the half second it held had been heard: 150 ms either way.
    std::vector<Stretch> sounds = Sounds(server.StopRecording());
    if (sounds.size() == 2 && sounds[0].track == 0) {  // it went on at the very frame: one stretch
        sounds.insert(sounds.begin() + 1, Stretch{0, sounds[0].last + 1, sounds[0].last});
    }
    ASSERT_EQ(sounds.size(), 3u) << ::testing::PrintToString(sounds);
    ExpectHeard(sounds[0], 0, 0, sounds[0].last);
    EXPECT_EQ(sounds[1].track, 0) << sounds[1];
    EXPECT_NEAR(sounds[1].first, sounds[0].last + 1, Frames(150))
        << "went on at " << sounds[1] << " after " << sounds[0];
    EXPECT_EQ(sounds[1].last, Frames(3000) - 1) << sounds[1];
    EXPECT_EQ(sounds[2], (Stretch{1, 0, Frames(800) - 1})) << "the chained track, from the very next frame";
}

TEST_F(Faults, AServerKilledForGoodEndsTheDeviceAsFailed) {
    EndNotice ended;
    std::unique_ptr<media::Device> device = Open(0, 3000, nullptr, ended);
    ASSERT_NE(device, nullptr);
    device->play();
    std::this_thread::sleep_for(milliseconds(1000));
    server.Kill();
    const auto killed = Clock::now();
    // The engine may try to reach the server again for up to 5 s; 2 s more for a busy machine.
    EXPECT_TRUE(Within(milliseconds(7000), [&] { return device->mode() != TMPModes::mpPlaying; }))
        << "still playing " << Since(killed) << " ms after the server was killed for good";
    EXPECT_EQ(device->mode(), TMPModes::mpStopped);
    EXPECT_LT(device->positionMs(), device->lengthMs());
    EXPECT_NE(device->failure(), "") << "no reason given";
    EXPECT_TRUE(ended.Given(milliseconds(1000))) << "the end notice was not given";
}

TEST_F(Faults, SoundComesBackByItselfAfterTheSourceStalled) {
    // More than the engine and the server hold queued together, so that the sound runs dry.
    constexpr int kStallMs = 1200;
    EndNotice ended;
    std::string error;
    std::unique_ptr<media::Device> device =
        OpenSourceDevice(std::make_unique<StallingSource>(3000, 1500, kStallMs), {.endNotice = ended.fd()}, error);
    ASSERT_NE(device, nullptr) << error;
    server.StartRecording();
    device->play();
    EXPECT_TRUE(Within(milliseconds(3000 + kStallMs + 5000), [&] { return device->mode() != TMPModes::mpPlaying; }))
        << "the sound never came back";
    EXPECT_EQ(device->positionMs(), device->lengthMs());
    std::this_thread::sleep_for(milliseconds(800));
    // All of it in order: each stretch goes on from the frame after the last one before it.
    const std::vector<Stretch> sounds = Sounds(server.StopRecording());
    ASSERT_FALSE(sounds.empty());
    ExpectHeard(sounds.front(), 0, 0, sounds.front().last);
    for (std::size_t i = 1; i < sounds.size(); ++i) {
        ExpectHeard(sounds[i], 0, sounds[i - 1].last + 1, sounds[i].last);
    }
    EXPECT_EQ(sounds.back().last, Frames(3000) - 1) << ::testing::PrintToString(sounds);
}

}  // namespace

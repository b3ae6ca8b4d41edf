// The end of a track as a device tells it, recorded through a real PulseAudio server that holds
// up to half a second of it queued: the device plays until its last frame is heard, not merely
// handed to the server; its position is the heard frame's, and its length once the last one is
// heard. So Pause in the last half second holds the rest of the track, and Continue plays the
// rest and the chained track after it with no gap; cancelling the chained track there never
// cuts what is still to be heard of the playing one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "support/CountedSound.h"
#include "support/EngineDevices.h"
#include "support/Polling.h"
#include "support/SoundServerSuite.h"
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

constexpr int kFirstMs = 1500;
constexpr int kSecondMs = 600;
// How far ahead of the frame heard the position may be: it is read a little after the moment
// it tells of, and the recording is unsure of where a cork fell by what the sink renders ahead.
constexpr int kSlackMs = 50;
// A device may say its end was heard this much before the recording shows it, for the same
// reasons.
constexpr int kEarlyMs = 50;

class TrackEnd : public SoundServerSuite<counted::kRate> {
protected:
    void SetUp() override {
        first = counted::WriteWav(dir / "first.wav", 0, kFirstMs);
        second = counted::WriteWav(dir / "second.wav", 1, kSecondMs);
    }
    static std::unique_ptr<media::Device> Open(const std::string& path, media::Device* after, const EndNotice& ended) {
        std::string error;
        std::unique_ptr<media::Device> device =
            OpenEngineDevice(path, {.after = after, .endNotice = ended.fd()}, error);
        EXPECT_NE(device, nullptr) << error;
        return device;
    }
    // Sleeps until `ms` after `start`; false when the test's thread got there too late to be
    // sure that the first track still sounded when the caller acts (the machine held it back),
    // so that the case has to be tried again.
    static bool SleepUntil(Clock::time_point start, int ms, int latest) {
        std::this_thread::sleep_until(start + milliseconds(ms));
        return Since(start) <= latest;
    }

    enum class Outcome { Done, Late };
    Outcome PauseAndContinue(int beforeEndMs);
    Outcome CancelTheChainedTrack(int beforeEndMs);
    // Runs the case again while it comes out late (the test's thread, or the command to the
    // server), a few times.
    template <typename Case>
    static void Try(Case run) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (run() == Outcome::Done) return;
        }
        ADD_FAILURE() << "the machine held the test back too long each time";
    }

    TempDir dir;
    std::string first, second;
    Watchdog watchdog{std::chrono::seconds(120)};
};

// On a busy machine a command may take up to SoundServer::kCommandMs to reach the sound; one
// given less than that before the end of the first track may come after it. Then the recording
// shows the whole first track and the start of the chained one before the command took effect,
// and the case tells nothing of the engine.
bool CameAfterTheEnd(const std::vector<Stretch>& runs, int beforeEndMs) {
    return beforeEndMs < SoundServer::kCommandMs && runs.size() >= 2 && runs[0].track == 0 &&
           runs[0].last == Frames(kFirstMs) - 1 && runs[1] == Stretch{1, 0, runs[1].last} &&
           Millis(runs[1].last) <= SoundServer::kCommandMs - beforeEndMs;
}

TrackEnd::Outcome TrackEnd::PauseAndContinue(int beforeEndMs) {
    EndNotice firstEnded, secondEnded;
    auto playing = Open(first, nullptr, firstEnded);
    auto chained = Open(second, playing.get(), secondEnded);
    if (!playing || !chained) return Outcome::Done;
    server->StartRecording();
    const auto started = Clock::now();
    playing->play();
    // The heard frame is at most the time since play() (the server starts it a little later).
    if (!SleepUntil(started, kFirstMs - beforeEndMs, kFirstMs - 10)) {
        server->StopRecording();
        return Outcome::Late;
    }
    playing->pause();
    const int pausedAt = playing->positionMs();
    const TMPModes pausedMode = playing->mode();
    std::this_thread::sleep_for(milliseconds(400));
    const TMPModes stillMode = playing->mode();
    const int stillAt = playing->positionMs();

    // From Continue until the device says its last frame is heard: when, and what the position
    // says on the way.
    struct Reading {
        int at, position;
    };
    std::vector<Reading> readings;
    const auto resumed = Clock::now();
    const bool resumes = playing->resume();
    const bool ended = Within(milliseconds(kFirstMs + 3000), [&] {
        if (playing->mode() != TMPModes::mpPlaying) return true;
        readings.push_back({Since(resumed), playing->positionMs()});
        return false;
    });
    const int endedAfter = Since(resumed);
    const TMPModes endMode = playing->mode();
    const int endAt = playing->positionMs();
    const bool chainedEnded = secondEnded.Given(milliseconds(kSecondMs + 3000));
    std::this_thread::sleep_for(milliseconds(800));  // the chained track's end, heard
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    if (CameAfterTheEnd(runs, beforeEndMs)) return Outcome::Late;

    EXPECT_EQ(pausedMode, TMPModes::mpPaused);
    EXPECT_EQ(stillMode, TMPModes::mpPaused);
    EXPECT_EQ(stillAt, pausedAt) << "the position moves while paused";
    EXPECT_LT(pausedAt, kFirstMs);
    EXPECT_TRUE(resumes);
    EXPECT_TRUE(ended) << "still playing " << endedAfter << " ms after Continue";
    EXPECT_EQ(endMode, TMPModes::mpStopped);
    EXPECT_EQ(endAt, kFirstMs);
    EXPECT_TRUE(chainedEnded);
    EXPECT_EQ(runs.size(), 4u) << ::testing::PrintToString(runs);
    if (runs.size() != 4) return Outcome::Done;
    // Pause took effect where the position said, held the rest, and Continue played all of it.
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_GE(Millis(runs[0].last), pausedAt - kSlackMs) << "paused before the position";
    EXPECT_LE(Millis(runs[0].last), pausedAt + SoundServer::kCommandMs) << "went on after the position";
    EXPECT_EQ(runs[1].track, -1);
    EXPECT_GE(runs[1].last - runs[1].first, Frames(300));
    ExpectHeard(runs[2], 0, runs[0].last + 1, Frames(kFirstMs) - 1);
    EXPECT_EQ(runs[3], (Stretch{1, 0, Frames(kSecondMs) - 1})) << "the chained track, from the very next frame";
    // What was left after the pause takes its time to be heard: the device plays all of it,
    // and its position is never ahead of what has been heard.
    const int rest = Millis(Frames(kFirstMs) - 1 - runs[0].last);
    EXPECT_GE(endedAfter, rest - kEarlyMs) << "the end was told before it was heard";
    Reading worst{0, 0};
    int ahead = -kFirstMs;
    for (const Reading& reading : readings) {
        if (reading.position - (Millis(runs[0].last) + reading.at) > ahead) {
            worst = reading;
            ahead = reading.position - (Millis(runs[0].last) + reading.at);
        }
    }
    EXPECT_LE(ahead, kSlackMs) << "the position " << worst.position << " ms, " << worst.at << " ms after Continue from "
                               << Millis(runs[0].last) << " ms, is ahead of what is heard";
    return Outcome::Done;
}

TEST_F(TrackEnd, PauseInTheLastHalfSecondHoldsTheRestAndContinuePlaysItAndTheChainedTrack) {
    for (const int beforeEndMs : {550, 400, 250, 100, 30}) {
        SCOPED_TRACE(::testing::Message() << "paused " << beforeEndMs << " ms before the end");
        Try([&] { return PauseAndContinue(beforeEndMs); });
    }
}

TrackEnd::Outcome TrackEnd::CancelTheChainedTrack(int beforeEndMs) {
    EndNotice firstEnded, secondEnded;
    auto playing = Open(first, nullptr, firstEnded);
    auto chained = Open(second, playing.get(), secondEnded);
    if (!playing || !chained) return Outcome::Done;
    server->StartRecording();
    const auto started = Clock::now();
    playing->play();
    // Cancelled before the chained track is due, so that none of it may be heard.
    if (!SleepUntil(started, kFirstMs - beforeEndMs, kFirstMs - 80)) {
        server->StopRecording();
        return Outcome::Late;
    }
    chained.reset();
    const bool ended = Within(milliseconds(kFirstMs + 3000), [&] { return playing->mode() != TMPModes::mpPlaying; });
    const int endAt = playing->positionMs();
    std::this_thread::sleep_for(milliseconds(800));
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    if (CameAfterTheEnd(runs, beforeEndMs)) return Outcome::Late;
    EXPECT_TRUE(ended) << "still playing";
    EXPECT_EQ(endAt, kFirstMs);
    EXPECT_EQ(runs.size(), 1u) << ::testing::PrintToString(runs);
    if (!runs.empty()) ExpectHeard(runs[0], 0, 0, Frames(kFirstMs) - 1);
    return Outcome::Done;
}

TEST_F(TrackEnd, CancellingTheChainedTrackNeverCutsTheEndOfThePlayingOne) {
    for (const int beforeEndMs : {450, 250, 100}) {
        SCOPED_TRACE(::testing::Message() << "cancelled " << beforeEndMs << " ms before the end");
        Try([&] { return CancelTheChainedTrack(beforeEndMs); });
    }
}

}  // namespace

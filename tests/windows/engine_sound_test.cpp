// The engine on Windows as the player uses it: the media player loads the engine module
// (quilby_audio.dll) with LoadLibraryW, Media Foundation decodes, and the WASAPI stream is heard
// through Wine's PulseAudio driver on the test's own server, recorded from its sink's monitor.
// Every frame of a WAV is heard once and in order, across a chained track and through Pause and
// Continue; Pause and Stop silence the sound where the position says; an MP3 is decoded and
// heard; files that cannot be played, MIDI files on a system without a MIDI synthesizer among
// them, are refused at open with the reason; a sound server that is killed mid-track and comes
// back has the track go on, and one that does not fails it with the reason.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include "media/MediaPlayer.h"
#include "support/CountedSound.h"
#include "support/TempFolder.h"
#include "support/WineSoundServer.h"

namespace {

using counted::ExpectHeard;
using counted::Frames;
using counted::Millis;
using counted::Stretch;
using media::TMPModes;
using std::chrono::milliseconds;

// How much a stream may still play after the position that a Pause or Stop found: the sink's
// block, Wine's period and the way of the command to the server.
constexpr int kCommandMs = 200;

// The recording as stretches (counted::Stretches), where the sink ran dry meanwhile bridged.
// Wine's driver keeps little queued at the sound server, and on a busy machine the server may
// run out and play silence for a while, up to a second here, missing at most as many frames as
// that silence lasts; as the stream starts again, the sink renders anew what it had rendered
// ahead, which the recording may hold twice or miss, by up to counted::kUnsure frames (the
// same uncertainty as at a start or a pause). So two stretches of one track, with no silence
// or one shorter than `dryMs` between them, where the second goes on from the frame after the
// first by that much, are one; anything else (frames lost beyond that, a frame heard out of
// order, a silence between two tracks or a longer one, such as a pause) stays as it is.
constexpr int kDryMs = 1500;

std::vector<Stretch> Heard(const std::vector<float>& samples, int dryMs = kDryMs) {
    std::vector<Stretch> runs = counted::Stretches(samples);
    int dry = 0;
    for (std::size_t i = 1; i < runs.size();) {
        const Stretch& before = runs[i - 1];
        const bool silence = runs[i].track == -1 && i + 1 < runs.size();
        const Stretch& after = silence ? runs[i + 1] : runs[i];
        const int length = silence ? runs[i].last - runs[i].first + 1 : 0;
        const int missed = after.first - before.last - 1;
        if (before.track >= 0 && after.track == before.track && length < Frames(dryMs) && missed >= -counted::kUnsure &&
            missed <= length + counted::kUnsure) {
            runs[i - 1].last = after.last;
            runs.erase(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(i) + (silence ? 2 : 1));
            ++dry;
        } else {
            ++i;
        }
    }
    if (dry > 0) std::cout << "[ Wine's sound server ran dry " << dry << " times ]\n";
    return runs;
}

class EngineSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new WineSoundServer(counted::kRate); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void TearDown() override {
        player_.Close();
        player_.CancelNext();
    }

    std::string Path(const std::string& name) const { return folder_ / std::wstring(name.begin(), name.end()); }
    std::string Wav(const std::string& name, int track, int millis) const {
        return counted::WriteWav(Path(name), track, millis);
    }

    void Open(const std::string& path) {
        player_.FileName = path;
        player_.Open();
    }
    // Waits until the open track has been heard to its end.
    void PlayOut() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player_.Position() != player_.Length() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        EXPECT_EQ(player_.Position(), player_.Length());
    }
    // The error text of opening `path`; empty when it opens.
    std::string OpenError(const std::string& path) {
        try {
            Open(path);
        } catch (const media::EMCIDeviceError& e) {
            return e.what();
        }
        return "";
    }

    static WineSoundServer* server;
    TempFolder folder_;
    media::TMediaPlayer player_;
};

WineSoundServer* EngineSound::server = nullptr;

TEST_F(EngineSound, WavIsHeardWholeAndItsPositionEndsAtItsLength) {
    Open(Wav("a.wav", 0, 1200));
    EXPECT_EQ(player_.Length(), 1200);
    server->StartRecording();
    player_.Play();
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_EQ(player_.Mode(), TMPModes::mpPlaying);
    // What is heard: never ahead of the clock, and behind it where the sink ran dry.
    EXPECT_GT(player_.Position(), 0);
    EXPECT_LE(player_.Position(), 500 + 150);
    PlayOut();
    EXPECT_EQ(player_.Mode(), TMPModes::mpStopped);
    const std::vector<Stretch> runs = Heard(server->StopRecording());
    ASSERT_EQ(runs.size(), 1u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, Frames(1200) - 1);
}

TEST_F(EngineSound, ChainedWavIsHeardFromTheFrameAfterTheLast) {
    const std::string second = Wav("b.wav", 1, 600);
    Open(Wav("a.wav", 0, 800));
    player_.OpenNext(second);
    server->StartRecording();
    player_.Play();
    PlayOut();
    Open(second);  // takes the chained track, already sounding
    PlayOut();
    const std::vector<Stretch> runs = Heard(server->StopRecording());
    ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, Frames(800) - 1);
    EXPECT_EQ(runs[1], (Stretch{1, 0, Frames(600) - 1}));
}

// The chained track is cancelled before its turn: nothing of it is heard, all of the playing one is.
TEST_F(EngineSound, CancellingTheChainedTrackLeavesNothingOfItAndAllOfThePlayingOne) {
    Open(Wav("a.wav", 0, 800));
    player_.OpenNext(Wav("b.wav", 1, 600));
    server->StartRecording();
    player_.Play();
    std::this_thread::sleep_for(milliseconds(400));
    player_.CancelNext();
    PlayOut();
    std::this_thread::sleep_for(milliseconds(300));
    const std::vector<Stretch> runs = Heard(server->StopRecording());
    ASSERT_EQ(runs.size(), 1u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, Frames(800) - 1);
}

TEST_F(EngineSound, PauseSilencesWhereTheTrackIsHeardAndContinueGoesOnFromThere) {
    Open(Wav("a.wav", 0, 2000));
    server->StartRecording();
    player_.Play();
    std::this_thread::sleep_for(milliseconds(700));
    const int paused = player_.Position();
    player_.Pause();
    EXPECT_EQ(player_.Mode(), TMPModes::mpPaused);
    const int held = player_.Position();
    std::this_thread::sleep_for(milliseconds(2000));
    EXPECT_EQ(player_.Position(), held);
    player_.Pause();  // Continue
    EXPECT_EQ(player_.Mode(), TMPModes::mpPlaying);
    PlayOut();
    const std::vector<Stretch> runs = Heard(server->StopRecording());
    ASSERT_EQ(runs.size(), 3u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), paused, kCommandMs);
    EXPECT_EQ(runs[1].track, -1);
    EXPECT_GE(runs[1].last - runs[1].first, Frames(kDryMs));
    ExpectHeard(runs[2], 0, runs[0].last + 1, Frames(2000) - 1);
}

TEST_F(EngineSound, StopSilencesWhereThePositionSays) {
    Open(Wav("a.wav", 0, 2000));
    server->StartRecording();
    player_.Play();
    std::this_thread::sleep_for(milliseconds(700));
    const int at = player_.Position();
    player_.Stop();
    EXPECT_EQ(player_.Mode(), TMPModes::mpStopped);
    std::this_thread::sleep_for(milliseconds(700));
    const std::vector<Stretch> runs = Heard(server->StopRecording());
    ASSERT_EQ(runs.size(), 1u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), at, kCommandMs);
}

// A tone in the recording: how many frames of it sound (a stretch of silence where the sink ran
// dry left out, as the tone crosses zero for a few frames only), from the first to the last, and
// how often it crosses zero upwards a second in the frames that sound.
struct Tone {
    int sounding = 0;
    int span = 0;
    double hertz = 0;
};

Tone Measure(const std::vector<float>& samples) {
    constexpr int kCrossing = 20;  // frames: a 440 Hz tone at half the full scale is near zero for 3
    const auto loud = [&](int i) { return std::fabs(samples[2 * std::size_t(i)]) >= 0.05f; };
    const int frames = int(samples.size() / 2);
    Tone tone;
    int first = -1, last = -1, crossings = 0;
    for (int i = 0; i < frames; ++i) {
        if (!loud(i)) continue;
        if (first < 0) first = i;
        if (last >= 0 && i - last <= kCrossing) {
            tone.sounding += i - last;
            for (int j = last + 1; j <= i; ++j)
                crossings += samples[2 * std::size_t(j) - 2] < 0 && samples[2 * std::size_t(j)] >= 0;
        } else {
            tone.sounding += 1;
        }
        last = i;
    }
    if (first < 0) return tone;
    tone.span = last - first + 1;
    tone.hertz = crossings * double(counted::kRate) / tone.sounding;
    return tone;
}

TEST_F(EngineSound, Mp3IsDecodedAndHeard) {
    // One second of a 440 Hz tone at half the full scale.
    Open(QUILBY_WINDOWS_TEST_DATA "/tone440.mp3");
    EXPECT_NEAR(player_.Length(), 1000, 60);
    server->StartRecording();
    player_.Play();
    PlayOut();
    const Tone heard = Measure(server->StopRecording());
    // Where the sink ran dry, it missed at most as much as the silence it played instead.
    EXPECT_LE(heard.sounding, Frames(1060));
    EXPECT_GE(heard.span, Frames(940));
    EXPECT_NEAR(heard.hertz, 440, 5);
}

// A file whose name holds letters beyond ASCII: the engine takes paths as UTF-8 and hands them to
// the system in its wide form.
TEST_F(EngineSound, PathsWithAnyLettersOpen) {
    const std::string ascii = Wav("a.wav", 0, 300);
    const std::wstring name = L"Grüße ♪ Ωmega.wav";
    std::filesystem::rename(std::filesystem::u8path(ascii), folder_.path() / name);
    Open(folder_ / name);
    EXPECT_EQ(player_.Length(), 300);
}

// A Standard MIDI File of one note on channel 1, a second long at the default tempo.
std::string OneNoteMidi() {
    const std::string track = std::string("\x00\x90\x3C\x64", 4) + std::string("\x83\x60\x80\x3C\x00", 5) +
                              std::string("\x00\xFF\x2F\x00", 4);
    std::string smf = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14) + "MTrk";
    smf += std::string{char(0), char(0), char(0), char(track.size())} + track;
    return smf;
}

std::string Riff(const std::string& smf) {
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    return "RIFF" + le32(std::uint32_t(4 + 8 + smf.size())) + "RMID" + "data" + le32(std::uint32_t(smf.size())) + smf;
}

TEST_F(EngineSound, MidiNeedsTheSystemsSynthesizer) {
    for (const auto& [name, bytes] : {std::pair{"one.mid", OneNoteMidi()}, std::pair{"one.rmi", Riff(OneNoteMidi())}}) {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        if (midiOutGetNumDevs() == 0) {
            // Wine here: no synthesizer, and never "Playing:" over silence.
            EXPECT_EQ(OpenError(path),
                      "Cannot open \"" + path + "\": the system has no MIDI synthesizer to play it on");
            EXPECT_EQ(player_.Mode(), TMPModes::mpNotReady);
        } else {
            EXPECT_EQ(OpenError(path), "") << name;
            EXPECT_EQ(player_.Length(), 1000) << name;
        }
    }
}

TEST_F(EngineSound, FilesThatCannotBePlayedAreRefusedAtOpenWithTheReason) {
    std::ofstream(Path("noise.mp3"), std::ios::binary) << std::string(20000, '\x5A');
    std::ofstream(Path("cut.wav"), std::ios::binary) << "RIFF\x24\x00\x00\x00WAVEfmt ";
    std::ofstream(Path("bad.mid"), std::ios::binary) << "MThd garbage";
    std::filesystem::create_directories(folder_.path() / "folder.wav");
    const struct {
        const char* name;
        const char* reason;  // how the error text goes on after the path
    } cases[] = {
        {"missing.wav", "the file does not exist"},
        {"folder.wav", "it is a folder, not a file"},
        {"noise.mp3", "the file cannot be decoded"},
        {"cut.wav", "the file cannot be decoded"},
        {"bad.mid", ""},
    };
    for (const auto& c : cases) {
        const std::string path = Path(c.name);
        const std::string error = OpenError(path);
        const std::string start = "Cannot open \"" + path + "\": " + c.reason;
        EXPECT_EQ(error.substr(0, start.size()), start) << error;
        EXPECT_FALSE(player_.IsOpen()) << c.name;
    }
}

// The server is killed mid-track and starts again: the engine reaches the output anew and the
// track goes on from where it was heard to its end, or, when the output does not come back in
// time, it fails with the reason. Never does it stand still while it says it plays.
TEST_F(EngineSound, PlaybackGoesOnWhenTheSoundServerComesBack) {
    Open(Wav("a.wav", 0, 4000));
    player_.Play();
    std::this_thread::sleep_for(milliseconds(1000));
    server->Kill();
    const int stood = player_.Position();
    std::this_thread::sleep_for(milliseconds(500));
    server->Start();
    server->StartRecording();
    // The rest of the track, the engine's 5 s of trying again and as much again for a busy machine.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(13);
    while (player_.Mode() == TMPModes::mpPlaying && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    // Nothing pauses this track, so any silence in the recording is Wine's driver held back by a
    // busy machine: a fresh server's stream, with little queued, ran dry, for seconds when the
    // machine is loaded well beyond two busy loops. What the driver still holds then plays after
    // the position has reached the end, which counts what the driver has taken as heard.
    std::this_thread::sleep_for(milliseconds(2 * kDryMs));
    const std::vector<Stretch> runs = Heard(server->StopRecording(), 20000);
    ASSERT_EQ(player_.Mode(), TMPModes::mpStopped) << "stands at " << player_.Position() << " ms, from " << stood;
    if (player_.ErrorMessage() != "") {
        std::cout << "[ the output did not come back: " << player_.ErrorMessage() << " ]\n";
        EXPECT_LT(player_.Position(), player_.Length());
        return;
    }
    EXPECT_EQ(player_.Position(), player_.Length());
    // The rest of the track, to its last frame, heard again from where it stood: from a little
    // before, where the killed server had been given sound that it had not played yet, or a little
    // after, where Wine's driver went on counting sound as heard until it noticed the loss.
    ASSERT_EQ(runs.size(), 1u) << "stood at " << stood << " ms: " << ::testing::PrintToString(runs);
    EXPECT_EQ(runs[0].track, 0);
    EXPECT_NEAR(Millis(runs[0].first), stood, kCommandMs);
    EXPECT_EQ(runs[0].last, Frames(4000) - 1);
}

// A server that does not come back: the track ends short of its end, failed, with the reason, and
// the end notice is given so that the window learns of it.
TEST_F(EngineSound, PlaybackFailsWithTheReasonWhenTheSoundServerIsGoneForGood) {
    Open(Wav("a.wav", 0, 3000));
    player_.TakeEndNotice();
    player_.Play();
    std::this_thread::sleep_for(milliseconds(1000));
    server->Kill();
    // The engine tries to reach the system's output again for up to 5 s; 2 s more for a busy machine.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(7);
    while (player_.Mode() == TMPModes::mpPlaying && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(player_.Mode(), TMPModes::mpStopped);
    EXPECT_LT(player_.Position(), player_.Length());
    EXPECT_NE(player_.ErrorMessage(), "");
    const HANDLE notice = reinterpret_cast<HANDLE>(std::intptr_t(player_.EndNotice()));
    EXPECT_EQ(WaitForSingleObject(notice, 1000), WAIT_OBJECT_0) << "the end notice was not given";
    server->Start();  // for what follows
}

}  // namespace

// The engine on Windows as the player uses it: the media player loads the engine module
// (quilby_audio.dll) with LoadLibraryW, Media Foundation decodes, and the WASAPI stream is heard
// through Wine's PulseAudio driver on the test's own server, recorded from its sink's monitor.
// Every frame of a WAV is heard once and in order, across a chained track and through Pause and
// Continue; Pause and Stop silence the sound where the position says; an MP3 is decoded and
// heard; files that cannot be played, MIDI files on a system without a MIDI synthesizer among
// them, are refused at open with the reason.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "media/MediaPlayer.h"
#include "support/CountedSound.h"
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

class EngineSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new WineSoundServer(counted::kRate); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        static int made = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("quilby-engine-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        player_.Close();
        player_.CancelNext();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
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
    std::filesystem::path folder_;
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
    EXPECT_NEAR(player_.Position(), 500, 150);
    PlayOut();
    EXPECT_EQ(player_.Mode(), TMPModes::mpStopped);
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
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
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 2u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, Frames(800) - 1);
    EXPECT_EQ(runs[1], (Stretch{1, 0, Frames(600) - 1}));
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
    std::this_thread::sleep_for(milliseconds(600));
    EXPECT_EQ(player_.Position(), held);
    player_.Pause();  // Continue
    EXPECT_EQ(player_.Mode(), TMPModes::mpPlaying);
    PlayOut();
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 3u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), paused, kCommandMs);
    EXPECT_EQ(runs[1].track, -1);
    EXPECT_GE(runs[1].last - runs[1].first, Frames(300));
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
    const std::vector<Stretch> runs = counted::Stretches(server->StopRecording());
    ASSERT_EQ(runs.size(), 1u) << ::testing::PrintToString(runs);
    ExpectHeard(runs[0], 0, 0, runs[0].last);
    EXPECT_NEAR(Millis(runs[0].last), at, kCommandMs);
}

// The frames of the recording from the first loud one to the last, and how often the left
// channel crosses zero upwards a second in them.
struct Tone {
    int frames = 0;
    double hertz = 0;
};

Tone Measure(const std::vector<float>& samples) {
    const int frames = int(samples.size() / 2);
    int first = -1, last = -1;
    for (int i = 0; i < frames; ++i) {
        if (std::fabs(samples[2 * std::size_t(i)]) < 0.05f) continue;
        if (first < 0) first = i;
        last = i;
    }
    Tone tone;
    if (first < 0) return tone;
    int crossings = 0;
    for (int i = first + 1; i <= last; ++i) {
        crossings += samples[2 * std::size_t(i) - 2] < 0 && samples[2 * std::size_t(i)] >= 0;
    }
    tone.frames = last - first + 1;
    tone.hertz = crossings * double(counted::kRate) / tone.frames;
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
    EXPECT_NEAR(heard.frames, Frames(1000), Frames(60));
    EXPECT_NEAR(heard.hertz, 440, 5);
}

// A file whose name holds letters beyond ASCII: the engine takes paths as UTF-8 and hands them to
// the system in its wide form.
TEST_F(EngineSound, PathsWithAnyLettersOpen) {
    const std::string ascii = Wav("a.wav", 0, 300);
    const std::string name = reinterpret_cast<const char*>(u8"Grüße ♪ Ωmega.wav");
    std::filesystem::rename(std::filesystem::u8path(ascii), folder_ / std::filesystem::u8path(name));
    Open(reinterpret_cast<const char*>((folder_ / std::filesystem::u8path(name)).u8string().c_str()));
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
    std::filesystem::create_directories(folder_ / "folder.wav");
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

}  // namespace

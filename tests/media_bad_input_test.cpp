// Files that cannot be played: a clear error at Open, or a stop where the damage begins, as a
// failed device when the decoder gives up; never a crash or a hang.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "media/MediaPlayer.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using media::EMCIDeviceError;
using media::TMediaPlayer;
using media::TMPModes;
using namespace std::chrono_literals;

namespace {

std::string OpenError(TMediaPlayer& player, const std::string& path) {
    player.FileName = path;
    try {
        player.Open();
    } catch (const EMCIDeviceError& e) {
        return e.what();
    }
    return "(opened)";
}

// The first `keep` bytes of the file at `path` (all but the last -keep when negative), then
// `tail` in place of the rest.
std::string Damaged(const TempDir& dir, const std::string& name, const std::string& path, long keep,
                    const std::string& tail = "") {
    const std::string whole = ReadFile(path);
    return dir.Write(name, whole.substr(0, std::size_t(keep >= 0 ? keep : long(whole.size()) + keep)) + tail);
}

class BadInput : public ::testing::Test {
protected:
    TempDir dir;
    TMediaPlayer player;
};

TEST_F(BadInput, OpenRefusesWithAClearText) {
    const std::string wav = fixtures::WriteWav(dir / "good.wav", 200);
    const std::string midi = fixtures::MidiTone(200);
    const std::string ogg = fixtures::WriteSound(dir / "good.ogg", 3000, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2);
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "loop.mp3", dir / "loop.mp3");
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {"", "No file name was given"},
        {dir / "missing.mp3", "the file does not exist"},
        {dir.MakeDir("folder.mp3"), "it is a folder"},
        {dir / "pipe.wav", "it is not a regular file"},
        {dir / "loop.mp3", "Too many levels of symbolic links"},
        {dir.Write("words.mp3", "These are words, not music.\n"), "not in a sound format that can be played"},
        {dir.Write("empty.wav", ""), "not in a sound format that can be played"},
        {Damaged(dir, "header.wav", wav, 30), "not in a sound format that can be played"},
        // Cut short, an Ogg stream no longer tells its length.
        {Damaged(dir, "cut.ogg", ogg, long(ReadFile(ogg).size() / 2)), "the length of its sound cannot be told"},
        {dir.Write("notes.txt", midi), "files of the type \".txt\" cannot be played"},
        {dir.Write("noextension", midi), "a file without an extension cannot be played"},
        {dir.Write("words.mid", "MTrk and more words"), "not a Standard MIDI File"},
        {Damaged(dir, "cut.mid", dir.Write("whole.mid", midi), -5), "runs past the end of the file"},
        {dir.Write("nodata.rmi", fixtures::RiffMidi(midi).substr(0, 38)), "no \"data\" chunk"},
    };
    for (const Case& c : cases) {
        const std::string error = OpenError(player, c.path);
        EXPECT_NE(error.find(c.text), std::string::npos) << c.path << ": " << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << "the error names the file: " << error;
        EXPECT_FALSE(player.IsOpen());
    }
}

// Far from the rates sound is recorded at, converting to the output's rate would
// take work without bound, so such sound is refused at Open.
TEST_F(BadInput, RatesOutsideOneThousandTo768000HzAreRefused) {
    struct Case {
        int rate;
        bool opens;
    };
    const Case cases[] = {{1, false}, {8, false}, {999, false}, {1000, true}, {768000, true}, {768001, false}};
    for (const Case& c : cases) {
        // A few frames at any rate.
        const std::string path = fixtures::WriteWav(dir / (std::to_string(c.rate) + ".wav"), 5000000 / c.rate, c.rate);
        const std::string error = OpenError(player, path);
        if (c.opens) {
            EXPECT_EQ(error, "(opened)") << c.rate;
            player.Close();
        } else {
            EXPECT_EQ(error, "Cannot open \"" + path + "\": the sound's rate of " + std::to_string(c.rate) +
                                 " Hz is outside the 1,000 to 768,000 Hz that can be played");
            EXPECT_FALSE(player.IsOpen());
        }
    }
}

TEST_F(BadInput, UnreadableFileIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string path = fixtures::WriteWav(dir / "locked.wav", 200);
    chmod(path.c_str(), 0);
    EXPECT_NE(OpenError(player, path).find("Permission denied"), std::string::npos);
}

// A file cut short whose header still promises the whole sound is played to where its data
// ends, which libsndfile takes for the end; where the decoder gives up on damaged data, the device
// stops there as failed, short of its length, and says why.
TEST_F(BadInput, DamageInTheSoundStopsPlayingWhereItBegins) {
    const std::string wav = fixtures::WriteWav(dir / "good.wav", 400);
    const std::string mp3 = fixtures::WriteMp3(dir / "good.mp3", 400);
    const std::string flac = fixtures::WriteSound(dir / "good.flac", 400, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    struct Case {
        std::string path;
        bool fails;
    };
    const Case cases[] = {
        {Damaged(dir, "cut.wav", wav, 20000), false},
        {Damaged(dir, "cut.mp3", mp3, 3000), false},
        {Damaged(dir, "garbage.mp3", mp3, 2000, std::string(4000, '\x5A')), true},
        {Damaged(dir, "cut.flac", flac, long(ReadFile(flac).size() / 2)), true},
    };
    media::DeviceFactory& engine = media::RealDeviceFactory();
    for (const Case& c : cases) {
        std::string error;
        const std::unique_ptr<media::Device> device = engine.open(c.path, {}, error);
        ASSERT_NE(device, nullptr) << error;
        EXPECT_EQ(device->failure(), "") << c.path;
        device->play();
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (device->mode() == TMPModes::mpPlaying && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_EQ(device->mode(), TMPModes::mpStopped) << c.path;
        if (c.fails) {
            EXPECT_LT(device->positionMs(), device->lengthMs()) << c.path;
            EXPECT_NE(device->failure().find("its sound cannot be decoded further"), std::string::npos)
                << c.path << ": " << device->failure();
            device->rewind();
            EXPECT_EQ(device->failure(), "") << c.path;
        } else {
            EXPECT_EQ(device->positionMs(), device->lengthMs()) << c.path;
            EXPECT_EQ(device->failure(), "") << c.path;
        }
    }
}

TEST_F(BadInput, MissingSoundFontIsReportedAndAFoundOneServesAgain) {
    const std::string midi = dir.Write("tune.mid", fixtures::MidiTone(200));
    setenv("QUILBY_SOUNDFONT", (dir / "missing.sf2").c_str(), 1);
    const std::string error = OpenError(player, midi);
    unsetenv("QUILBY_SOUNDFONT");
    EXPECT_NE(error.find("the sound font \"" + dir / "missing.sf2" + "\" cannot be loaded"), std::string::npos)
        << error;
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(OpenError(player, midi), "(opened)");
}

}  // namespace

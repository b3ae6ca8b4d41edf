// What the engine reads of a file's tags: text that any desktop client takes, the numbers, the
// cover as a picture file in the user's cache or beside the music, and the ReplayGain gain
// applied to every frame, limited by the peak. Files made by TagLib and libsndfile here, and
// damaged ones: they still play, with bounded memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "media/engine/CoverCache.h"
#include "media/engine/MidiName.h"
#include "media/engine/SourceFactory.h"
#include "media/engine/TagReader.h"
#include "media/engine/TagValues.h"
#include "media/engine/TaggedSource.h"
#include "support/CaseName.h"
#include "support/Fixtures.h"
#include "support/TaggedFiles.h"
#include "support/TempDir.h"

namespace {

using media::TrackTags;
using namespace std::string_literals;

// ---- Values of tags ----

struct TextCase {
    const char* what;
    // Raw bytes as a tag might hold them; the `s` literals keep embedded zero bytes, which a plain
    // C string would cut short.
    std::string bytes;
    std::string text;
};

// TagText keeps valid UTF-8 and otherwise reads every byte of the text as Latin-1; controls, zero
// bytes and C1 controls turn into blanks, blanks at both ends are trimmed, and the result is cut
// to kTagTextLimit bytes without splitting a character.
TEST(TagText, IsValidUtf8WithoutControlsTrimmedAndBounded) {
    // 600 two-byte characters, 1200 bytes, more than the limit; the plain case expects exactly
    // kTagTextLimit bytes, so the cut falls between characters.
    const std::string longUmlauts = [] {
        std::string text;
        for (int i = 0; i < 600; ++i) text += "\xC3\xBC";  // ü, two bytes each
        return text;
    }();
    // With a leading "x", kTagTextLimit bytes would end inside a character, so that character is
    // dropped whole: "x" plus kTagTextLimit - 2 bytes, one byte under the limit.
    const std::vector<TextCase> cases = {
        {"plain", "Blue Monday", "Blue Monday"},
        {"UTF-8 kept", "Caf\xC3\xA9 \xE2\x99\xAB", "Caf\xC3\xA9 \xE2\x99\xAB"},
        {"Latin-1 when not UTF-8", "Caf\xE9", "Caf\xC3\xA9"},
        {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate is not UTF-8",
         "a\xED\xA0\x80"
         "b",
         "a\xC3\xAD\xC2\xA0 b"},
        {"controls and zero bytes become blanks",
         "a\0b\nc\x7F"
         "d"s,
         "a b c d"},
        {"C1 controls become blanks",
         "a\xC2\x85"
         "b",
         "a b"},
        {"blanks at both ends go", "  \t x y \0"s, "x y"},
        {"only controls", "\0\0\n"s, ""},
        {"long text cut between characters", longUmlauts, longUmlauts.substr(0, media::kTagTextLimit)},
        {"long text cut inside a character", "x" + longUmlauts, "x" + longUmlauts.substr(0, media::kTagTextLimit - 2)},
    };
    for (const TextCase& c : cases) EXPECT_EQ(media::TagText(c.bytes), c.text) << c.what;
}

TEST(TagValues, NumbersGainsAndPeaks) {
    struct NumberCase {
        const char* text;
        int number;
    };
    // TagNumber takes the number before an optional slash, with blanks allowed around it; an empty
    // text, a negative number, anything else around the digits, and numbers as large as 100000 all
    // give 0.
    for (const NumberCase& c : std::vector<NumberCase>{{"7", 7},
                                                       {"07", 7},
                                                       {" 3/12", 3},
                                                       {"3 / 12", 3},
                                                       {"", 0},
                                                       {"0", 0},
                                                       {"-2", 0},
                                                       {"x1", 0},
                                                       {"1x", 0},
                                                       {"100000", 0},
                                                       {"99999999999999999999", 0}})
        EXPECT_EQ(media::TagNumber(c.text), c.number) << c.text;

    struct GainCase {
        const char* text;
        std::optional<double> gain;
    };
    // ReplayGainDb accepts an optional sign, a point or a comma, and an optional "dB" in either
    // case with blanks around; -64.0 is the lowest accepted gain, and NaN, exponents, a sign apart
    // from its digits and a second point are refused.
    for (const GainCase& c : std::vector<GainCase>{{"-6.00 dB", -6.0},
                                                   {"+1.5 dB", 1.5},
                                                   {"-6,20 dB", -6.2},  // as some tools write in German
                                                   {" -3.5db ", -3.5},
                                                   {"2", 2.0},
                                                   {"-64.0 dB", -64.0},
                                                   {"-64.5 dB", std::nullopt},
                                                   {"nan", std::nullopt},
                                                   {"1e3", std::nullopt},
                                                   {"- 6 dB", std::nullopt},
                                                   {"6.0.0", std::nullopt},
                                                   {"dB", std::nullopt},
                                                   {"", std::nullopt}})
        EXPECT_EQ(media::ReplayGainDb(c.text), c.gain) << c.text;

    EXPECT_EQ(media::ReplayGainPeak("0.988"), 0.988);
    EXPECT_EQ(media::ReplayGainPeak("1,2"), 1.2);
    // A peak must be above zero; 101 is refused as too large, as are negative and unreadable
    // values.
    for (const char* bad : {"0", "-0.5", "101", "x", ""}) EXPECT_EQ(media::ReplayGainPeak(bad), std::nullopt) << bad;

    // R128 gains are whole numbers in 1/256 dB: -2816 / 256 = -11 and 256 / 256 = 1, each raised
    // by 5 dB; values outside a signed 16-bit range, fractions and units are refused.
    EXPECT_EQ(media::R128GainDb("-2816"), -11.0 + 5);  // -11 dB towards -23 LUFS
    EXPECT_EQ(media::R128GainDb("+256"), 1.0 + 5);
    for (const char* bad : {"32768", "-32769", "1.5", "256 dB", ""})
        EXPECT_EQ(media::R128GainDb(bad), std::nullopt) << bad;
}

// The factor is 10^(gain/20), capped at 1/peak: +12 dB would be about 3.98, but a peak of 0.5 caps
// it at 2; a peak of 2.0 caps even -1 dB (about 0.89) at 0.5; without a peak, gains above 0 dB
// give 1.0.
TEST(TagValues, GainFactorNeverLetsThePeakClip) {
    struct FactorCase {
        const char* what;
        std::optional<double> gain, peak;
        double factor;
    };
    const std::vector<FactorCase> cases = {
        {"no gain", std::nullopt, 0.5, 1.0},
        {"-6 dB", -6.0, 0.5, std::pow(10.0, -6.0 / 20)},
        {"+6 dB with room", 6.0, 0.25, std::pow(10.0, 6.0 / 20)},
        {"+12 dB limited by a peak of 0.5", 12.0, 0.5, 2.0},
        {"a peak above full scale lowers even a negative gain", -1.0, 2.0, 0.5},
        {"+3 dB without a peak does not raise", 3.0, std::nullopt, 1.0},
        {"-3 dB without a peak", -3.0, std::nullopt, std::pow(10.0, -3.0 / 20)},
    };
    for (const FactorCase& c : cases) EXPECT_NEAR(media::GainFactor(c.gain, c.peak), c.factor, 1e-6) << c.what;
}

// ---- Tags of each kind of file ----

const std::string kPng = fixtures::PngImage();

struct FormatCase {
    const char* name;
    std::string file;
    int format;  // libsndfile's
    // The tag kind to write; it is read only for MP3 files.
    fixtures::Mp3Tags where = fixtures::Mp3Tags::Id3v2;
    bool cover = true;
    bool albumTags = true;  // ID3v1 has no album artist, disc or second artist
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Formats : public ::testing::TestWithParam<FormatCase> {
protected:
    TempDir dir;
};

// Opus is written at 48000 Hz, the other formats at 44100 Hz.
TEST_P(Formats, TagsCoverAndGainAreRead) {
    const FormatCase& c = GetParam();
    const std::string path =
        fixtures::WriteSine(dir / c.file, 500, c.format, 0.25f, c.file.ends_with(".opus") ? 48000 : 44100);
    fixtures::Properties properties = {{"TITLE",
                                        {"Fa\xC3\xA7"
                                         "ade"}},
                                       {"ARTIST", {"Ann", "Bo"}},
                                       {"ALBUM", {"Night"}},
                                       {"ALBUMARTIST", {"Various"}},
                                       {"TRACKNUMBER", {"3/12"}},
                                       {"DISCNUMBER", {"2/2"}},
                                       {"GENRE", {"Jazz"}}};
    // Opus carries R128_TRACK_GAIN -2816, which is expected to read as -11 + 5 = -6 dB with no
    // peak; the other formats carry a ReplayGain gain and peak.
    if (c.file.ends_with(".opus"))
        properties["R128_TRACK_GAIN"] = {"-2816"};
    else
        properties.insert({{"REPLAYGAIN_TRACK_GAIN", {"-6.50 dB"}}, {"REPLAYGAIN_TRACK_PEAK", {"0.25"}}});
    // The reduced set replaces all properties, the gain tags included, so the gain is checked only
    // in the `albumTags` branch.
    if (!c.albumTags)
        properties = {{"TITLE",
                       {"Fa\xC3\xA7"
                        "ade"}},
                      {"ARTIST", {"Ann"}},
                      {"ALBUM", {"Night"}},
                      {"TRACKNUMBER", {"3"}},
                      {"GENRE", {"Jazz"}}};
    fixtures::WriteTags(path, properties, c.cover ? kPng : "", c.where);

    const media::FileTags read = media::ReadFileTags(path);
    const TrackTags& tags = read.tags;
    EXPECT_EQ(tags.title,
              "Fa\xC3\xA7"
              "ade");
    EXPECT_EQ(tags.album, "Night");
    EXPECT_EQ(tags.trackNumber, 3);
    EXPECT_EQ(tags.genres, std::vector<std::string>{"Jazz"});
    if (c.albumTags) {
        EXPECT_EQ(tags.artists, (std::vector<std::string>{"Ann", "Bo"}));
        EXPECT_EQ(tags.albumArtists, std::vector<std::string>{"Various"});
        EXPECT_EQ(tags.discNumber, 2);
        if (c.file.ends_with(".opus")) {
            EXPECT_EQ(read.gainDb, -6.0);
            EXPECT_EQ(read.peak, std::nullopt);
        } else {
            EXPECT_EQ(read.gainDb, -6.5);
            EXPECT_EQ(read.peak, 0.25);
        }
    } else {
        EXPECT_EQ(tags.artists, std::vector<std::string>{"Ann"});
    }
    // The cover must come back byte for byte, or be empty when none was written.
    EXPECT_EQ(read.cover, c.cover ? kPng : "");
}

// Mp3Ape and Mp3Id3v1 are written without a cover; Mp3Id3v1 also uses the reduced tag set.
INSTANTIATE_TEST_SUITE_P(Table, Formats,
                         ::testing::Values(FormatCase{"Mp3Id3v2", "a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
                                           FormatCase{"Mp3Ape", "a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                                                      fixtures::Mp3Tags::Ape, false},
                                           FormatCase{"Mp3Id3v1", "a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                                                      fixtures::Mp3Tags::Id3v1, false, false},
                                           FormatCase{"Flac", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                           FormatCase{"OggVorbis", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                           FormatCase{"Opus", "a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
                                           FormatCase{"WavId3", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                           FormatCase{"AiffId3", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OtherNames, WavInfoMidiAndRmi) {
    TempDir dir;
    const std::string wav = fixtures::WriteWav(dir / "info.wav", 200);
    // WriteInfoName writes a Latin-1 title into the WAV's INFO list, and it must be read back as
    // UTF-8.
    fixtures::WriteInfoName(wav,
                            "Gr\xFC\xDF"
                            "e");  // Latin-1, as old Windows programs wrote it
    EXPECT_EQ(media::ReadFileTags(wav).tags.title,
              "Gr\xC3\xBC\xC3\x9F"
              "e");

    // A format 1 file whose first track carries the tempo and the name "Waltz" and whose second
    // names "Piano"; only the first track's name is expected.
    const std::string named = fixtures::MidiHeader(1, 2, 500) +
                              fixtures::MidiTrack(fixtures::TempoEvent(0, 500000) + fixtures::Vlq(0) +
                                                  "\xFF\x03\x05Waltz" + fixtures::EndOfTrack(0)) +
                              fixtures::MidiTrack(fixtures::Vlq(0) + "\xFF\x03\x05Piano" + fixtures::EndOfTrack(0));
    struct MidiCase {
        const char* what;
        std::string file;
        std::string name;
    };
    // The cut case expects whatever letters of the name are present; the running-status case has a
    // second note without a status byte, which must be stepped over as two data bytes before the
    // name is reached.
    const std::vector<MidiCase> cases = {
        {"sequence name of the first track", named, "Waltz"},
        {"no name", fixtures::MidiTone(100), ""},
        {"RMI: its INFO name before the sequence name", fixtures::RiffMidi(named), "tune"},
        {"cut short inside the name", named.substr(0, 36), "Wal"},
        {"running status before the name",
         fixtures::MidiHeader(0, 1, 500) + fixtures::MidiTrack(fixtures::Vlq(0) + "\x90\x40\x40" + fixtures::Vlq(0) +
                                                               "\x41\x40" + fixtures::Vlq(0) + "\xFF\x03\x02Hi"),
         "Hi"},
    };
    for (const MidiCase& c : cases) {
        // The bytes are checked through MidiName and, written as a .mid file, through ReadFileTags
        // as well.
        EXPECT_EQ(media::MidiName(c.file), c.name) << c.what;
        EXPECT_EQ(media::ReadFileTags(dir.Write(CaseName(c.what) + ".mid", c.file)).tags.title, c.name) << c.what;
    }
}

// ---- Damaged and hostile tags ----

std::string Synchsafe(std::uint32_t size) {
    // Synchsafe integers keep the top bit of each byte clear, holding 28 bits; 0x0FFFFFFF is the
    // largest size they can state.
    return {char((size >> 21) & 0x7F), char((size >> 14) & 0x7F), char((size >> 7) & 0x7F), char(size & 0x7F)};
}

// An ID3v2.4 tag of the given frames, its size as stated or as it is.
std::string Id3v2(const std::string& frames, std::optional<std::uint32_t> statedSize = std::nullopt) {
    // Version 4.0 and no flags; `statedSize` lets a test put a false size in the header.
    return "ID3\x04\x00\x00"s + Synchsafe(statedSize.value_or(std::uint32_t(frames.size()))) + frames;
}
std::string Frame(const std::string& id, const std::string& body, std::optional<std::uint32_t> statedSize = {}) {
    // ID3v2.4 frame: four-letter id, a synchsafe size that may be stated falsely, two zero flag
    // bytes, then the body.
    return id + Synchsafe(statedSize.value_or(std::uint32_t(body.size()))) + "\0\0"s + body;
}
// The leading byte 3 marks the text as UTF-8 in ID3v2.4.
std::string TextFrame(const std::string& id, const std::string& utf8) { return Frame(id, "\x03" + utf8); }

struct HostileCase {
    const char* what;
    std::function<std::string(const std::string& mp3)> make;  // from the bytes of a plain MP3
    std::string title;                                        // as read
    // Whether a cover file is expected to be found for the track.
    bool cover = false;
    // False where the sound itself lies inside what the tag claims: the decoder refuses it.
    bool plays = true;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class Hostile : public ::testing::TestWithParam<HostileCase> {
protected:
    TempDir dir;
};

// Puts a hostile tag in front of a plain one-second MP3, then opens it with its tags; the file
// must either be refused as damaged or decode to the end.
TEST_P(Hostile, TagsAreReadAsFarAsTheyMakeSenseAndTheFileStillPlays) {
    const HostileCase& c = GetParam();
    const std::string mp3 = ReadFile(fixtures::WriteMp3(dir / "plain.mp3", 1000));
    const std::string path = dir.Write("hostile.mp3", c.make(mp3));
    TrackTags tags;
    std::string error;
    std::unique_ptr<media::Source> source = media::OpenTaggedSource(path, tags, error);
    if (!c.plays) {
        EXPECT_EQ(source, nullptr);
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        return;
    }
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(tags.title, c.title);
    EXPECT_EQ(!tags.coverPath.empty(), c.cover);
    std::vector<float> buffer(4096 * std::size_t(source->channels()));
    long frames = 0;
    while (const long got = source->read(buffer.data(), 4096)) frames += got;
    // At least nine tenths of one second's 44100 frames, leaving room for frames a decoder drops
    // at the start or end.
    EXPECT_GT(frames, 44100 * 9 / 10);
}

// 3 MiB of one repeated byte, nothing an image decoder can read.
const std::string kGarbage(3 << 20, '\x5A');

INSTANTIATE_TEST_SUITE_P(
    Table, Hostile,
    ::testing::Values(HostileCase{"TagStatesAQuarterGigabyte",
                                  [](const std::string& mp3) {
                                      // The stated size covers the whole sound, so the decoder
                                      // refuses the file and no title is read.
                                      return Id3v2(TextFrame("TIT2", "Big"), 0x0FFFFFFF) + mp3;
                                  },
                                  "", false, false},
                      HostileCase{"FrameStatesMoreThanTheTag",
                                  [](const std::string& mp3) {
                                      // The oversized frame overruns the tag, but the title frame
                                      // before it is kept.
                                      return Id3v2(TextFrame("TIT2", "Kept") + Frame("TPE1", "\x03x", 0x0FFFFFF)) + mp3;
                                  },
                                  "Kept"},
                      HostileCase{"CoverThatIsNoImage",
                                  [](const std::string& mp3) {
                                      // APIC body: text encoding 0, MIME type ending in a zero
                                      // byte, picture type 3, an empty description, then the
                                      // garbage; no cover path is expected.
                                      return Id3v2(TextFrame("TIT2", "Art") +
                                                   Frame("APIC", "\x00image/png\x00\x03\x00"s + kGarbage)) +
                                             mp3;
                                  },
                                  "Art"},
                      HostileCase{"TitleWithZeroBytesControlsAndBrokenUtf16",
                                  [](const std::string& mp3) {
                                      // UTF-16 with a byte order mark, a zero character, a tab and a lone surrogate.
                                      return Id3v2(Frame("TIT2",
                                                         "\x01\xFF\xFE"
                                                         "A\0\0\0\t\0\x00\xD8"
                                                         "B\0"s)) +
                                             mp3;
                                  },
                                  "A"},
                      HostileCase{"ThousandsOfTinyFrames",
                                  [](const std::string& mp3) {
                                      std::string frames;
                                      // 50000 frames of 14 bytes each, 700000 bytes of tag, behind
                                      // which the title is still read.
                                      for (int i = 0; i < 50000; ++i) frames += TextFrame("TXXX", "a\0b"s);
                                      return Id3v2(TextFrame("TIT2", "Many") + frames) + mp3;
                                  },
                                  "Many"},
                      HostileCase{"CoverLargerThanTheLimit",
                                  [](const std::string& mp3) {
                                      // A real PNG padded past kCoverLimit: the title is kept, but
                                      // no cover path is set.
                                      return Id3v2(TextFrame("TIT2", "Huge") +
                                                   Frame("APIC", "\x00image/png\x00\x03\x00"s + kPng +
                                                                     std::string(media::kCoverLimit, '\0'))) +
                                             mp3;
                                  },
                                  "Huge"},
                      HostileCase{"TagLargerThanTheBudget",
                                  [](const std::string& mp3) {
                                      // A single frame of kTagReadBudget bytes makes the tag
                                      // larger than the budget: no title is read, yet the file
                                      // plays.
                                      return Id3v2(TextFrame("TIT2", "Budget") +
                                                   Frame("PRIV", std::string(media::kTagReadBudget, 'p'))) +
                                             mp3;
                                  },
                                  ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Reading tags of a file takes no more memory than the budget allows, whatever it states.
TEST(HostileMemory, AGiantTagTakesNoMoreThanTheBudget) {
    TempDir dir;
    const std::string mp3 = ReadFile(fixtures::WriteMp3(dir / "plain.mp3", 500));
    const std::string giant =
        dir.Write("giant.mp3", Id3v2(TextFrame("TIT2", "x") + Frame("PRIV", std::string(96 << 20, 'p'))) + mp3);
    // The child does the reading, so its peak resident size measures this call alone and cannot
    // affect the test process.
    const pid_t child = fork();
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        media::ReadFileTags(giant);
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss in KiB: at most three times the budget more than before.
        _exit(after.ru_maxrss - before.ru_maxrss <= long(3 * media::kTagReadBudget / 1024) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// ---- Cover files ----

class Covers : public ::testing::Test {
protected:
    // Points the cache at a temporary folder, so every cover stored here lands inside it.
    void SetUp() override { setenv("XDG_CACHE_HOME", cache.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }
    std::string Folder() const { return cache / "quilby-mp3-player/covers"; }
    // Counts every entry in the cover folder, leftover pieces included.
    std::size_t Files() const { return std::size_t(std::distance(std::filesystem::directory_iterator(Folder()), {})); }
    TempDir cache;
    TempDir music;
};

// A stored cover gets a .png name, keeps its bytes and loads as an image; its folder has mode
// 0700; storing the same bytes again returns the same path and the same inode, so it is not
// written twice; bytes that are no image give "".
TEST_F(Covers, ACoverIsWrittenOnceIntoAFolderOfTheUsersOwnAndIsAnImage) {
    const std::string path = media::StoreCover(kPng);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.ends_with(".png")) << path;
    EXPECT_EQ(ReadFile(path), kPng);
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    struct stat folder {
    }, first{}, again{};
    ASSERT_EQ(stat(Folder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &first), 0);
    EXPECT_EQ(media::StoreCover(kPng), path);
    ASSERT_EQ(stat(path.c_str(), &again), 0);
    EXPECT_EQ(first.st_ino, again.st_ino);
    EXPECT_EQ(Files(), 1u);
    EXPECT_EQ(media::StoreCover("not an image"), "");
}

TEST_F(Covers, TheFolderKeepsItsBoundsDroppingTheCoversUsedLongestAgoAndLeftoverPieces) {
    const std::string first = media::StoreCover(fixtures::PngImage(0));
    // Older than the rest, and a piece of a write that a copy ended in the middle of.
    const timespec old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, first.c_str(), old, 0), 0);
    const std::string piece = Folder() + "/.part-1-x.png";
    std::ofstream(piece) << "x";
    ASSERT_EQ(utimensat(AT_FDCWD, piece.c_str(), old, 0), 0);
    std::string last;
    // Storing kCoverFiles + 5 distinct images must leave exactly kCoverFiles files: the oldest
    // cover and the leftover piece go, and the newest stays.
    for (unsigned i = 1; i <= media::kCoverFiles + 5; ++i) last = media::StoreCover(fixtures::PngImage(i));
    EXPECT_EQ(Files(), media::kCoverFiles);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(piece));
    EXPECT_TRUE(std::filesystem::exists(last));
}

// Names match in any case, a file must load as an image, and a folder with a cover's name is
// skipped; once a readable Cover.jpeg exists it is chosen over Front.PNG.
TEST_F(Covers, ACoverBesideTheMusicIsFoundByNameAndMustBeAnImage) {
    const std::string song = music.Write("song.mp3");
    EXPECT_EQ(media::CoverBeside(song), "");
    music.Write("Front.PNG", kPng);
    EXPECT_EQ(media::CoverBeside(song), music / "Front.PNG");
    music.Write("folder.jpg", "not a picture");
    EXPECT_EQ(media::CoverBeside(song), music / "Front.PNG");
    music.MakeDir("cover.jpg");
    EXPECT_EQ(media::CoverBeside(song), music / "Front.PNG");
    music.Write("Cover.jpeg", kPng);  // not a JPEG, but an image all the same
    EXPECT_EQ(media::CoverBeside(song), music / "Cover.jpeg");
}

// The same `tags` is used for both opens, so the second must replace the first's cover path with
// the embedded cover's stored copy in the cache.
TEST_F(Covers, TheFilesOwnCoverGoesBeforeOneBesideIt) {
    music.Write("cover.png", fixtures::PngImage(0x0000FF));
    const std::string plain = fixtures::WriteSine(music / "plain.flac", 200, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const std::string own = fixtures::WriteSine(music / "own.flac", 200, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    fixtures::WriteTags(own, {{"TITLE", {"t"}}}, kPng);
    TrackTags tags;
    std::string error;
    ASSERT_NE(media::OpenTaggedSource(plain, tags, error), nullptr) << error;
    EXPECT_EQ(tags.coverPath, music / "cover.png");
    ASSERT_NE(media::OpenTaggedSource(own, tags, error), nullptr) << error;
    EXPECT_EQ(ReadFile(tags.coverPath), kPng);
    EXPECT_TRUE(tags.coverPath.starts_with(Folder())) << tags.coverPath;
}

// ---- ReplayGain ----

std::vector<float> Decoded(std::unique_ptr<media::Source> source) {
    // Reads until read returns 0, keeping `got` frames times the channel count of samples from
    // each block.
    std::vector<float> all, buffer(4096 * std::size_t(source->channels()));
    while (const long got = source->read(buffer.data(), 4096))
        all.insert(all.end(), buffer.begin(), buffer.begin() + got * source->channels());
    return all;
}

struct GainCase {
    const char* what;
    fixtures::Properties tags;
    const char* setting;  // QUILBY_REPLAYGAIN, or nullptr
    double factor;
};

// Each case compares the tagged source with the plain OpenSource sample by sample: every sample,
// from the first, must equal the plain one times the factor, and turning it off, a missing gain or
// an unreadable gain gives 1.0.
TEST(ReplayGain, EveryFrameFromTheFirstIsScaledByTheLimitedGain) {
    TempDir dir;
    const std::vector<GainCase> cases = {
        {"-6 dB",
         {{"REPLAYGAIN_TRACK_GAIN", {"-6.00 dB"}}, {"REPLAYGAIN_TRACK_PEAK", {"0.5"}}},
         nullptr,
         std::pow(10.0, -6.0 / 20)},
        {"+12 dB limited by the peak",
         {{"REPLAYGAIN_TRACK_GAIN", {"+12.00 dB"}}, {"REPLAYGAIN_TRACK_PEAK", {"0.5"}}},
         nullptr,
         2.0},
        {"turned off", {{"REPLAYGAIN_TRACK_GAIN", {"-6.00 dB"}}}, "off", 1.0},
        {"no gain", {{"TITLE", {"plain"}}}, nullptr, 1.0},
        {"unreadable gain", {{"REPLAYGAIN_TRACK_GAIN", {"loud"}}}, nullptr, 1.0},
    };
    for (const GainCase& c : cases) {
        const std::string path =
            fixtures::WriteSine(dir / (CaseName(c.what) + ".flac"), 300, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5f);
        fixtures::WriteTags(path, c.tags);
        // The setting is set only around the tagged open and unset before the next case.
        if (c.setting) setenv("QUILBY_REPLAYGAIN", c.setting, 1);
        TrackTags tags;
        std::string error;
        const std::vector<float> scaled = Decoded(media::OpenTaggedSource(path, tags, error));
        unsetenv("QUILBY_REPLAYGAIN");
        const std::vector<float> plain = Decoded(media::OpenSource(path, error));
        // The gain must change only the level, never the number of samples.
        ASSERT_EQ(scaled.size(), plain.size()) << c.what;
        float loudest = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_FLOAT_EQ(scaled[i], plain[i] * float(c.factor)) << c.what << " at sample " << i;
            loudest = std::max(loudest, std::fabs(scaled[i]));
        }
        // A 0.5 sine doubled by the capped gain reaches at most full scale.
        EXPECT_LE(loudest, 1.0f) << c.what;
    }
}

}  // namespace

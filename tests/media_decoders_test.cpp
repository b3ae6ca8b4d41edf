// What the engine's decoders yield for the kinds of file a real collection holds: every row is a
// 440 Hz tone (an A4 played by a flute for MIDI) of a known length, and the decoder must give
// that many frames, a length that agrees, the tone's pitch, and sound, not silence.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "media/engine/SourceFactory.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using namespace fixtures;

namespace {

// Every generated sound lasts this long; for the MIDI rows it is also the note's length in ticks,
// at 1 ms a tick.
constexpr int kMillis = 500;

// What Decode gathers from one source. The fields stay zero and empty when the source does not
// open, and the reason is left in Decode's error.
struct Decoded {
    int rate = 0;
    int channels = 0;
    int lengthMs = 0;
    std::vector<float> left;  // the first channel
    // Read after the last block, so it reports a decoder that gave up partway through.
    std::string failure;
};

// Reads the whole source in blocks of 4096 frames until read returns 0, and keeps only the first
// channel of each interleaved frame.
Decoded Decode(const std::string& path, std::string& error) {
    Decoded decoded;
    std::unique_ptr<media::Source> source = media::OpenSource(path, error);
    if (!source) return decoded;
    decoded.rate = source->rate();
    decoded.channels = source->channels();
    decoded.lengthMs = source->lengthMs();
    // The buffer holds 4096 frames of all channels, e.g. 24576 floats for 6 channels.
    std::vector<float> block(std::size_t(4096 * decoded.channels));
    // read counts frames, not samples. A frame's channels sit side by side, so frame i's first
    // channel is at i times channels.
    while (const long got = source->read(block.data(), 4096)) {
        for (long i = 0; i < got; ++i) decoded.left.push_back(block[std::size_t(i * decoded.channels)]);
    }
    decoded.failure = source->failure();
    return decoded;
}

// The pitch of the middle of the sound: the shortest lag between 1/1000 and 1/100 of a second
// at which the sound is nearly as like itself as it gets (longer lags find the same period again).
double Pitch(const std::vector<float>& samples, int rate) {
    // A window of 50 ms: 2205 samples at 44100 Hz.
    const std::size_t window = std::size_t(rate / 20);
    // Starts one window before the middle, so the window plus the largest lag ends rate/100 past
    // the middle, still inside the sound. The caller's check of more than rate/5 samples keeps the
    // start from going below 0.
    const std::size_t start = samples.size() / 2 - window;
    std::vector<double> likeness;
    // Lags of rate/1000 to rate/100 samples are periods of 1 to 10 ms, that is pitches of 1000 Hz
    // down to 100 Hz; at 44100 Hz these are lags 44 to 441.
    for (std::size_t lag = std::size_t(rate / 1000); lag <= std::size_t(rate / 100); ++lag) {
        double sum = 0;
        // The sound multiplied by itself shifted by lag; the sum is largest where the lag is a
        // whole number of periods.
        for (std::size_t i = 0; i < window; ++i) sum += samples[start + i] * samples[start + i + lag];
        likeness.push_back(sum);
    }
    const double best = *std::max_element(likeness.begin(), likeness.end());
    // The two loops below find the first lag whose likeness reaches 90% of the best and then climb
    // to the top of that peak, so a later multiple of the period that scores a little higher is
    // passed over.
    std::size_t at = 0;
    while (likeness[at] < 0.9 * best) ++at;
    while (at + 1 < likeness.size() && likeness[at + 1] > likeness[at]) ++at;  // the top of that peak
    // Index 0 is lag rate/1000, so that is added back. At 44100 Hz a 440 Hz tone repeats about
    // every 100 samples, which is index 56, and 44100 / 100 gives 441 Hz.
    return double(rate) / double(at + std::size_t(rate / 1000));
}

// Root mean square of the samples; an empty sound gives 0 rather than dividing by zero.
double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (const float s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// One row for each kind of file: how to write it, and the rate and channel count its source must
// report.
struct Case {
    const char* name;
    std::string (*make)(const TempDir& dir);
    int rate;
    int channels;
    long slack;  // frames the length may be over by: coders that work in blocks pad the last ones
};

// Writes kMillis of tone through WriteSound in the given libsndfile format; it defaults to 44100
// Hz mono.
std::string Sound(const TempDir& dir, const std::string& name, int format, int rate = 44100, int channels = 1) {
    return WriteSound(dir / name, kMillis, rate, format, channels);
}

// Opens a stereo MP3 with libsndfile directly, so the bitrate mode can be set between sf_open and
// the first write.
std::string Mp3(const TempDir& dir, const std::string& name, int rate, int mode) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const std::string path = dir / name;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    // For example, 500 ms at 22050 Hz gives 11025 frames.
    const long frames = long(kMillis) * rate / 1000;
    std::vector<float> tone(std::size_t(frames) * 2);
    // The same sine of amplitude 0.3 goes into both channels, interleaved left then right.
    for (long i = 0; i < frames; ++i)
        tone[std::size_t(2 * i)] = tone[std::size_t(2 * i + 1)] =
            0.3f * float(std::sin(2 * M_PI * 440 * double(i) / rate));
    sf_writef_float(file, tone.data(), frames);
    sf_close(file);
    return path;
}

// An ID3v2.3 tag holding a cover picture of 7 MB, in front of an MP3.
std::string WithLargeCover(const TempDir& dir, const std::string& path) {
    // A fixed seed makes the 7 MB of noise the same on every run.
    std::mt19937 noise(3);
    std::string picture("\x00image/jpeg\x00\x03\x00\xFF\xD8\xFF\xE0", 18);
    picture.resize(7 << 20);
    // The first 18 bytes are kept as given; every byte after them is replaced with noise.
    for (std::size_t i = 18; i < picture.size(); ++i) picture[i] = char(noise());
    std::string frame = "APIC";
    // The frame size is written as four big-endian bytes of 8 bits each, unlike the tag size
    // below.
    for (int shift = 24; shift >= 0; shift -= 8) frame += char((picture.size() >> shift) & 0xFF);
    // The frame's two flag bytes, both zero, come before its content.
    frame += std::string(2, '\0') + picture;
    std::string tag("ID3\x03\x00\x00", 6);
    // Four 7-bit groups, from high to low; the 28 bits they hold are far more than 7 MB plus the
    // frame header.
    for (int shift = 21; shift >= 0; shift -= 7) tag += char((frame.size() >> shift) & 0x7F);  // synchsafe
    // The tag is put in front of the MP3's own bytes and written under a fixed name in the same
    // directory.
    return dir.Write("cover.mp3", tag + frame + ReadFile(path));
}

// A4 on a flute (a tone close to a sine), held for kMillis: 1 ms a tick.
std::string Flute() {
    return Vlq(0) + std::string("\xC0\x49", 2) + Vlq(0) + "\x90\x45\x64" + Vlq(kMillis) +
           std::string("\x80\x45\x00", 3);
}

std::string Midi(const TempDir& dir, const std::string& name, const std::string& bytes) {
    return dir.Write(name, bytes);
}

// Slack is nonzero only for the block coders: 4096 frames for the two ADPCM rows and 640 for GSM.
const Case kCases[] = {
    {"WavUnsigned8", [](const TempDir& d) { return Sound(d, "u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8); }, 44100, 1,
     0},
    {"Wav16", [](const TempDir& d) { return Sound(d, "16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16); }, 44100, 1, 0},
    {"Wav24", [](const TempDir& d) { return Sound(d, "24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24); }, 44100, 1, 0},
    {"Wav32", [](const TempDir& d) { return Sound(d, "32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32); }, 44100, 1, 0},
    {"WavFloat", [](const TempDir& d) { return Sound(d, "f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT); }, 44100, 1, 0},
    {"WavALaw", [](const TempDir& d) { return Sound(d, "alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000); }, 8000, 1,
     0},
    {"WavMuLaw", [](const TempDir& d) { return Sound(d, "ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000); }, 8000, 1,
     0},
    {"WavImaAdpcm", [](const TempDir& d) { return Sound(d, "ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM); }, 44100, 1,
     4096},
    {"WavMsAdpcm", [](const TempDir& d) { return Sound(d, "ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM); }, 44100, 1,
     4096},
    {"WavGsm", [](const TempDir& d) { return Sound(d, "gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000); }, 8000, 1,
     640},
    {"WaveFormatExtensible",
     [](const TempDir& d) { return Sound(d, "ext.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 2); }, 48000, 2, 0},
    {"Rf64", [](const TempDir& d) { return Sound(d, "rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24); }, 44100, 1, 0},
    {"Wav51", [](const TempDir& d) { return Sound(d, "51.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 6); }, 48000,
     6, 0},
    {"Wav176k", [](const TempDir& d) { return Sound(d, "176k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 176400, 2); },
     176400, 2, 0},
    {"Wav192k", [](const TempDir& d) { return Sound(d, "192k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 192000, 2); },
     192000, 2, 0},
    {"Wav352k", [](const TempDir& d) { return Sound(d, "352k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 352800, 2); },
     352800, 2, 0},
    {"Flac384k", [](const TempDir& d) { return Sound(d, "384k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 384000); },
     384000, 1, 0},
    {"Wav768k", [](const TempDir& d) { return Sound(d, "768k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 768000); }, 768000,
     1, 0},
    {"Mp3Cbr", [](const TempDir& d) { return Mp3(d, "cbr.mp3", 44100, SF_BITRATE_MODE_CONSTANT); }, 44100, 2, 0},
    {"Mp3VbrWithXing", [](const TempDir& d) { return Mp3(d, "vbr.mp3", 44100, SF_BITRATE_MODE_VARIABLE); }, 44100, 2,
     0},
    {"Mp3Mpeg2", [](const TempDir& d) { return Mp3(d, "mpeg2.mp3", 22050, SF_BITRATE_MODE_VARIABLE); }, 22050, 2, 0},
    {"Mp3Mpeg25", [](const TempDir& d) { return Mp3(d, "mpeg25.mp3", 11025, SF_BITRATE_MODE_CONSTANT); }, 11025, 2, 0},
    {"Mp3WithA7MBCover",
     [](const TempDir& d) { return WithLargeCover(d, Mp3(d, "plain.mp3", 44100, SF_BITRATE_MODE_CONSTANT)); }, 44100, 2,
     0},
    {"Flac", [](const TempDir& d) { return Sound(d, "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2); }, 44100, 2,
     0},
    {"OggVorbis", [](const TempDir& d) { return Sound(d, "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2); }, 44100,
     2, 0},
    {"Opus", [](const TempDir& d) { return Sound(d, "a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2); }, 48000, 2,
     0},
    {"Aiff", [](const TempDir& d) { return Sound(d, "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2); }, 44100, 2,
     0},
    // MIDI, written by hand: 500 ticks a quarter at 120 beats a minute, or time code.
    {"MidiFormat0",
     [](const TempDir& d) { return Midi(d, "0.mid", MidiHeader(0, 1, 500) + MidiTrack(Flute() + EndOfTrack(0))); },
     44100, 2, 0},
    {"MidiFormat1RunningStatusNoEndOfTrack",
     [](const TempDir& d) {
         const std::string off("\x45\x00", 2);
         // The note is held in two halves of kMillis / 2 ticks, 250 + 250.
         const std::string held = Vlq(0) + "\xC1\x49" + Vlq(0) + "\x91\x45\x50" + Vlq(kMillis / 2) + off + Vlq(0) +
                                  "\x45\x50" + Vlq(kMillis / 2) + off;
         // Format 1 with two tracks: the first holds only the tempo and its end, the second the
         // note, with no EndOfTrack added.
         return Midi(d, "1.mid",
                     MidiHeader(1, 2, 500) + MidiTrack(TempoEvent(0, 500000) + EndOfTrack(0)) + MidiTrack(held));
     },
     44100, 2, 0},
    // 25 frames a second of 40 ticks: 1 ms a tick.
    {"MidiTimeCode",
     [](const TempDir& d) {
         return Midi(d, "smpte.mid", MidiHeader(0, 1, 0xE728) + MidiTrack(Flute() + EndOfTrack(0)));
     },
     44100, 2, 0},
    {"MidiLongerHeader",
     [](const TempDir& d) {
         return Midi(
             d, "long.mid",
             std::string("MThd\0\0\0\x0A\0\0\0\x01\x01\xF4\x12\x34\x56\x78", 18) + MidiTrack(Flute() + EndOfTrack(0)));
     },
     44100, 2, 0},
    // Two sequences in turn: the first is silent for 250 ms, the second holds the note.
    {"MidiFormat2",
     [](const TempDir& d) {
         return Midi(d, "2.mid",
                     MidiHeader(2, 2, 500) + MidiTrack(EndOfTrack(kMillis / 2)) + MidiTrack(Flute() + EndOfTrack(0)));
     },
     44100, 2, 0},
    {"RiffMidiWithChunksAroundTheData",
     [](const TempDir& d) {
         const std::string smf = MidiHeader(0, 1, 500) + MidiTrack(Flute() + EndOfTrack(0));
         std::string rmi = RiffMidi(smf);
         rmi += std::string("DISP\x05\0\0\0\x01\0\0\0x\0", 14);  // a chunk after the data, padded
         return Midi(d, "riff.rmi", rmi);
     },
     44100, 2, 0},
};

class Decoders : public ::testing::TestWithParam<Case> {};

// Each row writes its file into a fresh TempDir, decodes it whole and checks the result against
// the row.
TEST_P(Decoders, YieldTheToneWholeAtItsPitch) {
    TempDir dir;
    const Case& c = GetParam();
    const std::string path = c.make(dir);
    std::string error;
    const Decoded decoded = Decode(path, error);
    // An open error stops the row here, before checks that would only repeat it with zero values.
    ASSERT_EQ(error, "");
    EXPECT_EQ(decoded.rate, c.rate);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.failure, "");
    // Format 2's first sequence adds its own half length of silence before the tone.
    const int millis = std::string(c.name) == "MidiFormat2" ? kMillis + kMillis / 2 : kMillis;
    // For example, 500 ms at 44100 Hz is 22050 frames, and at 8000 Hz it is 4000.
    const long expected = long(millis) * c.rate / 1000;
    EXPECT_NEAR(double(decoded.left.size()), double(expected), double(c.slack)) << "frames decoded";
    // The length the source reports must match the frames actually decoded to within 1 ms, not the
    // nominal length.
    EXPECT_NEAR(decoded.lengthMs, double(decoded.left.size()) * 1000 / c.rate, 1.0) << "the length told";
    // More than 200 ms of sound is required, which Pitch needs for its window around the middle.
    ASSERT_GT(decoded.left.size(), std::size_t(c.rate / 5));
    // Within 2%, that is 8.8 Hz either side of 440.
    EXPECT_NEAR(Pitch(decoded.left, c.rate), 440.0, 440.0 * 0.02);
    // An RMS above 0.003 rules out a decode to silence; the MP3 rows are written at amplitude 0.3.
    EXPECT_GT(Rms(decoded.left), 0.003) << "not silent";
}

// Each row runs as its own test, named by the row's name field.
INSTANTIATE_TEST_SUITE_P(Files, Decoders, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

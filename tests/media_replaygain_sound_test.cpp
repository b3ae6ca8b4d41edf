// ReplayGain as heard: the engine plays files through a real PulseAudio server of the test's
// own, whose sink's monitor is recorded. A track whose tags carry a gain sounds that much
// louder or quieter than the same sound without the tags, and a gain that would push its peak
// past full scale is held at the peak, so that nothing clips.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "media/MediaPlayer.h"
#include "support/SoundServerSuite.h"
#include "support/TaggedFiles.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 44100;

struct Level {
    double rmsDb = -200;
    float peak = 0;
};

// The level of the sound in a stereo recording, over the middle of where it sounds, away from
// the monitor's first and last milliseconds.
Level Measure(const std::vector<float>& samples) {
    std::size_t first = samples.size(), last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 1e-3f) {
            first = std::min(first, i);
            last = i;
        }
    }
    Level level;
    if (first >= last) return level;
    const std::size_t margin = (last - first) / 10;
    double sum = 0;
    for (std::size_t i = first + margin; i < last - margin; ++i) {
        sum += double(samples[i]) * samples[i];
        level.peak = std::max(level.peak, std::fabs(samples[i]));
    }
    level.rmsDb = 10 * std::log10(sum / double(last - first - 2 * margin));
    return level;
}

class ReplayGainHeard : public SoundServerSuite<kRate> {
protected:
    // Plays the file to its end and returns what the sink played.
    Level Heard(const std::string& path) {
        media::TMediaPlayer player;
        player.FileName = path;
        server->StartRecording();
        player.Open();
        player.Play();
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (player.Position() < player.Length() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(player.MsUntilEndHeard()) + 100ms);
        player.Close();
        return Measure(server->StopRecording());
    }

    TempDir dir;
};

struct HeardCase {
    const char* name;
    const char* file;
    int format;
    float amplitude;
    const char* gain;
    const char* peak;
    double louderDb;  // than the same sound without the tags
};

TEST_F(ReplayGainHeard, TheTrackGainIsHeardAndThePeakNeverClips) {
    const std::vector<HeardCase> cases = {
        {"-6 dB in an MP3's ID3v2 tag", "quiet.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.25f, "-6.00 dB",
         "0.26", -6.0},
        {"+12 dB in FLAC, held at a peak of 0.5", "loud.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5f, "+12.00 dB",
         "0.5", 20 * std::log10(2.0)},
    };
    for (const HeardCase& c : cases) {
        const std::string tagged = fixtures::WriteSine(dir / c.file, 800, c.format, c.amplitude, kRate);
        const std::string plain = dir / (std::string("plain-") + c.file);
        std::filesystem::copy_file(tagged, plain);
        fixtures::WriteTags(tagged, {{"REPLAYGAIN_TRACK_GAIN", {c.gain}}, {"REPLAYGAIN_TRACK_PEAK", {c.peak}}});
        const Level without = Heard(plain);
        const Level with = Heard(tagged);
        EXPECT_NEAR(with.rmsDb - without.rmsDb, c.louderDb, 0.1) << c.name;
        EXPECT_LE(with.peak, 1.0f) << c.name;
        std::printf("%s: %.2f dB louder, peak %.3f\n", c.name, with.rmsDb - without.rmsDb, with.peak);
    }
}

}  // namespace

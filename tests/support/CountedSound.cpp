#include "support/CountedSound.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "support/SoundServer.h"

namespace counted {

namespace {

constexpr int kBlock = 2048;
constexpr int kBlocks = 1024;         // a track: about 47 s
constexpr float kStep = 1.0f / 4096;  // every value a float holds exactly, all under 1

}  // namespace

void Fill(int track, long first, long count, float* out) {
    for (long i = first; i < first + count; ++i, out += 2) {
        out[0] = float(i % kBlock + 1) * kStep;
        out[1] = float(track * kBlocks + i / kBlock + 1) * kStep;
    }
}

std::string WriteWav(const std::string& path, int track, int millis) {
    const int frames = Frames(millis);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> samples(std::size_t(frames) * 2);
    Fill(track, 0, frames, samples.data());
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return path;
}

std::ostream& operator<<(std::ostream& out, const Stretch& run) {
    if (run.track < 0) return out << "silence of " << run.last - run.first + 1 << " frames";
    return out << "track " << run.track << " frames " << run.first << ".." << run.last;
}

std::vector<Stretch> Stretches(const std::vector<float>& samples) {
    std::vector<Stretch> runs;
    for (std::size_t at = 0; at + 1 < samples.size(); at += 2) {
        const long count = std::lround(samples[at] / kStep) - 1;
        const long block = std::lround(samples[at + 1] / kStep) - 1;
        Stretch frame;
        if (count >= 0 || block >= 0) frame = {int(block / kBlocks), int((block % kBlocks) * kBlock + count), 0};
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

const int kUnsure = Frames(2 * SoundServer::kSinkBlockMs);

void ExpectHeard(const Stretch& heard, int track, int from, int to) {
    EXPECT_EQ(heard.track, track) << heard;
    EXPECT_NEAR(heard.first, from, kUnsure) << heard;
    EXPECT_EQ(heard.last, to) << heard;
}

}  // namespace counted

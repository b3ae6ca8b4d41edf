/*
 * Writes and reads back self-describing test sound. Each stereo frame carries its index within a
 * 2048-frame block on the left, and its block and track on the right. Both are multiples of 1/4096
 * offset by one, so that zero stays silence. Stretches decodes a recording frame by frame and
 * joins frames that continue one another. ExpectHeard checks one stretch, allowing kUnsure frames
 * of doubt at its start only.
 */
#include "support/CountedSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "support/SoundServer.h"

namespace counted {

namespace {

constexpr int kBlock = 2048;
constexpr int kBlocks = 1024;         // a track: about 47 s
constexpr float kStep = 1.0f / 4096;  // every value a float holds exactly, all under 1

}  // namespace

void Fill(int track, long first, long count, float* out) {
    for (long i = first; i < first + count; ++i, out += 2) {
        // Example: frame 5000 of track 1 gives left (5000 % 2048 + 1) / 4096 = 905/4096 and right
        // (1024 + 2 + 1) / 4096 = 1027/4096; the largest right value, 3072/4096 for track 2, stays
        // under 1.
        out[0] = float(i % kBlock + 1) * kStep;
        out[1] = float(track * kBlocks + i / kBlock + 1) * kStep;
    }
}

// Written by hand, so that the Windows build's tests, which have no libsndfile, write the same
// files: RIFF WAVE, 32-bit float stereo, little-endian as both systems are.
std::string WriteWav(const std::string& path, int track, int millis) {
    const int frames = Frames(millis);
    std::vector<float> samples(std::size_t(frames) * 2);
    Fill(track, 0, frames, samples.data());
    const auto bytes = std::uint32_t(samples.size() * sizeof(float));
    std::ofstream file(path, std::ios::binary);
    const auto put32 = [&](std::uint32_t value) { file.write(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&](std::uint16_t value) { file.write(reinterpret_cast<const char*>(&value), 2); };
    file.write("RIFF", 4);
    // The RIFF size counts "WAVE", the 26-byte fmt chunk, the 12-byte fact chunk, the data header
    // and the samples; fmt is 18 bytes ending in a zero extension size, and each frame takes 8
    // bytes, two 4-byte channels.
    put32(4 + 26 + 12 + 8 + bytes);
    file.write("WAVEfmt ", 8);
    put32(18);
    put16(3);  // IEEE float
    put16(2);
    put32(kRate);
    put32(kRate * 8);
    put16(8);
    put16(32);
    put16(0);
    file.write("fact", 4);
    put32(4);
    put32(std::uint32_t(frames));
    file.write("data", 4);
    put32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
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
        // Silence has no frame number of its own, so it takes its place in the recording, which
        // lets a run of silent frames join into one stretch.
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

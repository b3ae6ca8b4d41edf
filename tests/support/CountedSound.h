#pragma once
// Sound whose every frame names itself, so that a recording of it tells which frames of which
// track were heard, and in what order: stereo float at 44.1 kHz, the left channel counting the
// frames of a block of 2048, the right one naming the block and the track (tracks 0 to 2, of
// up to 47 s).

#include <ostream>
#include <string>
#include <vector>

namespace counted {

constexpr int kRate = 44100;

constexpr int Frames(int millis) { return kRate * millis / 1000; }
constexpr int Millis(int frames) { return frames * 1000 / kRate; }

// Frames `first`..`first + count - 1` of `track`, interleaved, into `out`.
void Fill(int track, long first, long count, float* out);

// A WAV file of `millis` milliseconds of `track`; returns `path`.
std::string WriteWav(const std::string& path, int track, int millis);

// A stretch of a recording: silence, or frames `first`..`last` of one track in order.
struct Stretch {
    int track = -1;  // -1: silence
    int first = 0;
    int last = 0;
    bool operator==(const Stretch& other) const = default;
};
std::ostream& operator<<(std::ostream& out, const Stretch& run);

// The recording (stereo samples) as stretches, without the silence before the first sound and
// after the last.
std::vector<Stretch> Stretches(const std::vector<float>& samples);

// How far off the start of a stretch recorded from the test sound server may be, either way:
// what its sink may have rendered ahead (twice SoundServer::kSinkBlockMs).
extern const int kUnsure;

// Frames `from`..`to` of `track` were heard, the start as exactly as the recording tells it.
void ExpectHeard(const Stretch& heard, int track, int from, int to);

}  // namespace counted

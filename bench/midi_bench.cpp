// MIDI through the engine's source, rendered offline (no sound card): for each of three General
// MIDI arrangements of growing density (bench/midi_arrangements.h), the decoding CPU time per
// minute of music (thread CPU time of rendering the whole file, median of 5 renders) and the
// loudness of what is rendered, measured by an EBU R128 meter (libebur128): integrated loudness
// in LUFS and true peak in dBTP. Mastered music sits at -14 to -8 LUFS.
//   build/bench/midi_bench [RUNS]

#include <ebur128.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "media/engine/SourceFactory.h"
#include "midi_arrangements.h"

namespace {

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::unique_ptr<media::Source> Open(const std::string& path) {
    std::string error;
    std::unique_ptr<media::Source> source = media::OpenSource(path, error);
    if (!source) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return source;
}

// Seconds of CPU time that rendering the whole file takes.
double RenderCpu(const std::string& path) {
    std::unique_ptr<media::Source> source = Open(path);
    std::vector<float> block(4096 * 2);
    const double start = ThreadCpuSeconds();
    while (source->read(block.data(), 4096) > 0) {
    }
    return ThreadCpuSeconds() - start;
}

struct Loudness {
    double lufs;
    double truePeakDb;
};

Loudness Measure(const std::string& path) {
    std::unique_ptr<media::Source> source = Open(path);
    ebur128_state* meter = ebur128_init(2, unsigned(source->rate()), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> block(4096 * 2);
    while (const long got = source->read(block.data(), 4096)) ebur128_add_frames_float(meter, block.data(), got);
    Loudness result{};
    ebur128_loudness_global(meter, &result.lufs);
    double peak = 0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double channelPeak = 0;
        ebur128_true_peak(meter, channel, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    result.truePeakDb = 20 * std::log10(peak);
    ebur128_destroy(&meter);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%-10s %8s %22s %14s %12s\n", "file", "length", "CPU s per minute", "loudness", "true peak");
    for (const media_bench::Arrangement& arrangement : media_bench::MidiArrangements()) {
        const double minutes = Open(arrangement.path)->lengthMs() / 60000.0;
        std::vector<double> perMinute;
        for (int i = 0; i < runs; ++i) perMinute.push_back(RenderCpu(arrangement.path) / minutes);
        std::sort(perMinute.begin(), perMinute.end());
        const Loudness loudness = Measure(arrangement.path);
        std::printf("%-10s %7.1fs %8.3f (%.3f-%.3f) %9.1f LUFS %7.1f dBTP\n", arrangement.name, minutes * 60,
                    perMinute[perMinute.size() / 2], perMinute.front(), perMinute.back(), loudness.lufs,
                    loudness.truePeakDb);
    }
    return 0;
}

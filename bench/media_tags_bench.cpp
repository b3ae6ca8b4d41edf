// What the tags cost at Open: the media player's Open of a 5-minute MP3 that carries a 1 MB
// cover picture, title, artist, album and a ReplayGain gain, beside Open of the same sound
// without tags, in the same run. The cover is written to the cache folder at the file's first
// open ("cover written": the folder is emptied before each, untimed) and only found there at
// later ones ("cover kept"). Reading the tags alone is timed too.
//   build/bench/media_tags_bench

#include <benchmark/benchmark.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "media/MediaPlayer.h"
#include "media/engine/TagReader.h"
#include "media_files.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string CacheFolder() { return media_bench::BenchFolder() + "/cache"; }

// The 5-minute MP3 with tags and a cover of 1 MB (a JPEG's first bytes, then noise).
std::string CoveredMp3() {
    const std::string path = media_bench::BenchFolder() + "/5min-128k-cover.mp3";
    if (std::filesystem::exists(path)) return path;
    const std::string partial = path + ".part.mp3";
    std::filesystem::copy_file(media_bench::CbrMp3(), partial, std::filesystem::copy_options::overwrite_existing);
    TagLib::MPEG::File file(partial.c_str());
    TagLib::PropertyMap properties;
    properties["TITLE"].append("Five Minutes");
    properties["ARTIST"].append("Bench");
    properties["ALBUM"].append("Figures");
    properties["REPLAYGAIN_TRACK_GAIN"].append("-6.00 dB");
    properties["REPLAYGAIN_TRACK_PEAK"].append("0.9");
    file.ID3v2Tag(true)->setProperties(properties);
    std::string cover(1 << 20, '\0');
    std::mt19937 noise(3);
    for (char& c : cover) c = char(noise());
    cover.replace(0, 4, "\xFF\xD8\xFF\xE0");
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setMimeType("image/jpeg");
    picture->setPicture(TagLib::ByteVector(cover.data(), unsigned(cover.size())));
    file.ID3v2Tag()->addFrame(picture);
    file.save(TagLib::MPEG::File::ID3v2);
    std::filesystem::rename(partial, path);
    return path;
}

// Open alone is timed; `fresh` empties the cover cache before each open.
void OpenLatency(benchmark::State& state, const std::string& path, bool fresh) {
    media::TMediaPlayer player;
    player.FileName = path;
    for (auto _ : state) {
        if (fresh) std::filesystem::remove_all(CacheFolder());
        const auto start = Clock::now();
        player.Open();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        player.Close();
    }
}

void BM_OpenPlain5minMp3(benchmark::State& state) { OpenLatency(state, media_bench::CbrMp3(), false); }
BENCHMARK(BM_OpenPlain5minMp3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(5);

void BM_OpenCovered5minMp3CoverWritten(benchmark::State& state) { OpenLatency(state, CoveredMp3(), true); }
BENCHMARK(BM_OpenCovered5minMp3CoverWritten)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5);

void BM_OpenCovered5minMp3CoverKept(benchmark::State& state) { OpenLatency(state, CoveredMp3(), false); }
BENCHMARK(BM_OpenCovered5minMp3CoverKept)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5);

void BM_ReadTagsCovered5minMp3(benchmark::State& state) {
    const std::string path = CoveredMp3();
    for (auto _ : state) benchmark::DoNotOptimize(media::ReadFileTags(path));
}
BENCHMARK(BM_ReadTagsCovered5minMp3)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

// Keeps the medians, to set the opens side by side.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_CACHE_HOME", CacheFolder().c_str(), 1);
    CoveredMp3();
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plain = reporter.medians.find("BM_OpenPlain5minMp3");
    for (const char* name : {"BM_OpenCovered5minMp3CoverWritten", "BM_OpenCovered5minMp3CoverKept"}) {
        const auto covered = reporter.medians.find(name);
        if (plain != reporter.medians.end() && covered != reporter.medians.end())
            std::printf("%s: %.2f ms, %.2f ms more than the same sound without tags (%.2f ms)\n", name, covered->second,
                        covered->second - plain->second, plain->second);
    }
    return 0;
}

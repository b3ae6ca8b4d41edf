// Loading and saving a playlist of 100,000 entries whose files exist. Loading is
// measured beside its floor, the existence test of the same 100,000 paths alone;
// saving includes flushing the file to disk and putting it in place.
//   build/bench/playlist_file_bench --benchmark_repetitions=9

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WindowBenchMain.h"
#include "app/Unit1.h"
#include "rtl/FileTests.h"
#include "vcl/Dialogs.h"

namespace {

constexpr int kEntries = 100000;

// A folder of 100,000 small files and a playlist file naming each of them.
struct Library {
    // The folder made by mkdtemp, which the destructor removes along with every file in it.
    std::filesystem::path dir;
    std::vector<std::string> paths;
    std::string list;

    Library() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quilby-bench-list-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern string must be writable.
        dir = mkdtemp(pattern.data());
        std::string content;
        for (int i = 0; i < kEntries; ++i) {
            paths.push_back(
                (dir / ("Artist " + std::to_string(i % 97) + " - Track " + std::to_string(i) + ".mp3")).string());
            // Opens and at once closes each path, leaving an empty file that exists for the
            // existence tests.
            close(open(paths.back().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            content += paths.back() + "\r\n";
        }
        list = (dir / "list.qpl").string();
        const int fd = open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write aborts, so no benchmark ever reads a truncated list.
        if (write(fd, content.data(), content.size()) != ssize_t(content.size())) abort();
        close(fd);
    }
    ~Library() { std::filesystem::remove_all(dir); }
};

// Built once, on the first call, and destroyed at program exit; main makes that first call before
// any benchmark, so creating the 100,000 files is never timed.
Library& Files() {
    static Library library;
    return library;
}

// Answers every dialog with one path.
struct Answer : vcl::FileDialogService {
    std::string path;
    // Answers every request the same way, with the one stored path, whatever the dialog asks.
    vcl::FileDialogAnswer Run(const vcl::FileDialogRequest&) override { return {true, {path}, 1}; }
};

void ExistenceOnly(benchmark::State& state) {
    const Library& files = Files();
    for (auto _ : state) {
        int found = 0;
        // Summing the results and passing the sum to DoNotOptimize keeps the tests from being
        // dropped as unused.
        for (const std::string& path : files.paths) found += rtl::FileExists(path);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(ExistenceOnly)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
    Answer answer;
    answer.path = Files().list;
    vcl::SetFileDialogService(&answer);
    TForm1 form;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the list untimed lets each load start from zero entries; only the last load is
        // checked afterwards against kEntries.
        form.l1->Clear();
        state.ResumeTiming();
        form.LoadButtonClick(&form);
    }
    if (form.l1->Count() != kEntries) state.SkipWithError("not every entry was loaded");
    vcl::SetFileDialogService(nullptr);
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state) {
    Answer answer;
    answer.path = (Files().dir / "saved.qpl").string();
    vcl::SetFileDialogService(&answer);
    TForm1 form;
    // All 100,000 paths are added ticked, the same entries the written list holds.
    for (const std::string& path : Files().paths) form.l1->SetChecked(form.l1->Add(path), true);
    // Every iteration writes over the same saved file.
    for (auto _ : state) form.SaveButtonClick(&form);
    // Only sizes are compared: the saved file must be exactly as large as the list written by
    // Library, whose lines end in "\r\n".
    if (std::filesystem::file_size(answer.path) != std::filesystem::file_size(Files().list))
        state.SkipWithError("the saved file differs in size");
    vcl::SetFileDialogService(nullptr);
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The lambda builds the library before any benchmark runs.
    return RunWindowBenchmarks(argc, argv, [] { Files(); });
}

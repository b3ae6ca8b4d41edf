// The playlist at scale on Windows, where Google Benchmark is not cross-built: the times of
// playlist_bench's two cases (appending and ticking entries; a cursor move over 100,000
// missing files to the one that exists), as medians of five runs, in milliseconds.
//   scripts/windows.sh session wine ./playlist_scale.exe

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "rtl/Params.h"
#include "vcl/Application.h"

namespace {

double MedianMs(const std::function<void()>& prepare, const std::function<void()>& measured) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        measured();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

}  // namespace

int main(int argc, char** argv) {
    vcl::TApplication application(argc, argv);
    rtl::SetCmdLine("QuilbyMP3Player");

    std::unique_ptr<TForm1> form;
    for (const int count : {10000, 100000}) {
        const double ms =
            MedianMs([&] { form = std::make_unique<TForm1>(); },
                     [&] {
                         for (int i = 0; i < count; ++i)
                             form->l1->SetChecked(
                                 form->l1->Add("C:/Users/user/Music/track " + std::to_string(i) + ".mp3"), true);
                         application.ProcessMessages();
                     });
        std::printf("AppendAndTick/%d: %.1f ms\n", count, ms);
    }

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quilby-bench-cursor";
    std::filesystem::create_directories(dir);
    const std::string present = (dir / "present.wav").string();
    std::ofstream(present) << "x";
    form = std::make_unique<TForm1>();
    for (int i = 0; i < 99999; ++i) form->l1->Add((dir / ("missing " + std::to_string(i) + ".mp3")).string());
    form->l1->Add(present);
    const double ms = MedianMs(
        [&] {
            for (int i = 0; i < form->l1->Count(); ++i) form->l1->SetChecked(i, true);
            form->l1->SetItemIndex(-1);
        },
        [&] { form->selectnext(); });
    std::printf("SelectNextOverMissingFiles: %.1f ms\n", ms);
    form.reset();
    std::filesystem::remove_all(dir);
    return 0;
}

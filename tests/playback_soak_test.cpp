// A long run of end-of-track advances over very short files, through the real
// engine to SDL's dummy output and the window's own playback commands: the
// program must come out of it holding what it held before.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "support/Fixtures.h"
#include "support/FormFixture.h"
#include "vcl/Application.h"

using namespace std::chrono_literals;

namespace {

// What the process holds: open files (by what they name) and threads.
struct Holdings {
    std::multiset<std::string> files;
    std::size_t threads = 0;

    static Holdings Now() {
        Holdings now;
        if (DIR* fds = opendir("/proc/self/fd")) {
            const int own = dirfd(fds);
            while (const dirent* entry = readdir(fds)) {
                if (entry->d_name[0] == '.' || std::stoi(entry->d_name) == own) continue;
                char target[4096];
                const ssize_t n =
                    readlink(("/proc/self/fd/" + std::string(entry->d_name)).c_str(), target, sizeof target);
                now.files.insert(n > 0 ? std::string(target, std::size_t(n)) : "?");
            }
            closedir(fds);
        }
        if (DIR* tasks = opendir("/proc/self/task")) {
            while (const dirent* entry = readdir(tasks)) now.threads += entry->d_name[0] != '.';
            closedir(tasks);
        }
        return now;
    }
};

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::string Join(const std::multiset<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += "\n  " + text;
    return joined;
}

class Soak : public FormFixture {
protected:
    static constexpr int kAdvances = 500;
    static constexpr int kWarmUp = 20;

    void SetUp() override {
        FormFixture::SetUp();
        // 50 ms tones, with missing files (skipped), an unticked entry, a file
        // that is no sound at all and one cut short inside its sound.
        const std::string tone = fixtures::WriteWav(dir / "tone.wav", 50);
        const std::string sound = ReadFile(tone);
        const struct {
            std::string name;
            std::string bytes;  // empty: the file is missing
            bool ticked = true;
        } entries[] = {
            {"a.wav", sound},
            {"b.wav", sound},
            {"gone1.wav", ""},
            {"c.wav", sound},
            {"noise.wav", std::string(3000, '\x5A')},
            {"d.wav", sound},
            {"gone2.wav", ""},
            {"e.wav", sound, false},
            {"f.wav", sound},
            {"cut.wav", sound.substr(0, 2000)},
            {"g.wav", sound},
        };
        for (const auto& entry : entries) {
            const std::string path = entry.bytes.empty() ? dir / entry.name : dir.Write(entry.name, entry.bytes);
            form->l1->SetChecked(form->l1->Add(path), entry.ticked);
        }
        unplayable = dir / "noise.wav";
        form->l1->SetItemIndex(0);
    }

    bool Playing() const { return form->Caption().find("Playing:") != std::string::npos; }

    void Click(TUrlText* label) {
        vcl::Application->Dispatch([&] { label->Click(); });
    }

    // Runs the event loop with the monitor ticking far more often than its own
    // interval, until `count` tracks have ended by themselves. A file that
    // cannot be played stops playback with an error report; then, as a user
    // would, the test skips it and plays on.
    void Advance(int count) {
        const auto limit = std::chrono::steady_clock::now() + 120s;
        for (int ended = 0; ended < count;) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << ended << " tracks ended before the time ran out";
            const std::string before = form->Caption();
            const bool wasPlaying = Playing();
            vcl::Application->ProcessMessages();
            if (form->Timer1->Enabled()) form->Timer1->Tick();
            if (wasPlaying && form->Caption() != before) ++ended;
            if (!Playing()) {
                ASSERT_FALSE(boxes.boxes.empty()) << "playback stopped with no report: " << form->Caption();
                ASSERT_NE(boxes.boxes.back().text.find(unplayable), std::string::npos) << boxes.boxes.back().text;
                ASSERT_EQ(form->l1->Text(form->l1->ItemIndex()), unplayable);
                ++reports;
                Click(form->SkipNextButton);
                Click(form->PlayButton);
                ASSERT_TRUE(Playing()) << form->Caption();
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    // Stops, and gives the engine's threads time to end, until as many are left
    // as `threads` when given.
    Holdings StopAndSettle(std::size_t threads = 0) {
        Click(form->StopButton);
        Holdings now = Holdings::Now();
        for (auto end = std::chrono::steady_clock::now() + (threads ? 2s : 300ms);
             now.threads != threads && std::chrono::steady_clock::now() < end; now = Holdings::Now()) {
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(10ms);
        }
        return now;
    }

    std::string unplayable;
    std::size_t reports = 0;
};

TEST_F(Soak, FiveHundredAdvancesLeaveNothingBehind) {
    Click(form->PlayButton);
    ASSERT_TRUE(Playing());
    Advance(kWarmUp);
    const Holdings before = StopAndSettle();
    const long residentBefore = ResidentKiB();

    Click(form->PlayButton);
    long residentMost = residentBefore;
    for (int done = 0; done < kAdvances; done += 50) {
        Advance(50);
        residentMost = std::max(residentMost, ResidentKiB());
    }
    const Holdings after = StopAndSettle(before.threads);

    std::multiset<std::string> left, gone;
    std::ranges::set_difference(after.files, before.files, std::inserter(left, left.end()));
    std::ranges::set_difference(before.files, after.files, std::inserter(gone, gone.end()));
    EXPECT_TRUE(left.empty()) << "files left open:" << Join(left);
    EXPECT_TRUE(gone.empty()) << "files closed that were open before:" << Join(gone);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_GE(reports, std::size_t(kAdvances / 8)) << "the unplayable file comes round once in every eight advances";
    EXPECT_EQ(boxes.boxes.size(), reports) << "every report is for the unplayable file";
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer holds freed memory back on purpose; it finds leaks itself.)
    EXPECT_LE(residentMost - residentBefore, 5 * 1024) << "KiB grown over " << kAdvances << " advances";
#endif
    RecordProperty("resident_growth_kib", std::to_string(residentMost - residentBefore));
}

}  // namespace

// What the player meets when the sound server fails, measured through a private PulseAudio server
// (the tests' own, with a null sink recorded from its monitor):
// - the server killed mid-track and started again: from the start of the new server until the
//   track's position moves on past where it stood again (the engine follows the server's own count of what it has
//   played), and whether the rest of the track is then recorded from the sink;
// - the server hung (SIGSTOP): how long the first Open waits before it gives up, and the longest
//   of the calls the window makes on a playing track (position, mode, Pause, Continue, Stop).
// Prints the median and the range of each over the runs (first argument, 7 by default).

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "media/MediaPlayer.h"
#include "support/Fixtures.h"
#include "support/SoundServer.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRate = 44100;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Print(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%-58s median %7.1f ms  (%.1f .. %.1f, %zu runs)\n", what, values[values.size() / 2], values.front(),
                values.back(), values.size());
}

bool Sounds(const std::vector<float>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](float sample) { return sample != 0.0f; });
}

// Waits until the engine has closed its output for want of use, so that the next Open connects.
void LetTheOutputClose() { std::this_thread::sleep_for(milliseconds(3500)); }

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    SoundServer server(kRate);
    TempDir dir;
    const std::string track = fixtures::WriteWav(dir / "track.wav", 8000, kRate);

    std::vector<double> back, openHung, callsHung;
    for (int run = 0; run < runs; ++run) {
        {
            media::TMediaPlayer player;
            player.FileName = track;
            player.Open();
            player.Play();
            std::this_thread::sleep_for(milliseconds(1500));
            server.Kill();
            std::this_thread::sleep_for(milliseconds(1000));
            const int stood = player.Position();
            const auto started = Clock::now();
            server.Start();
            while (player.Position() <= stood && Since(started) < 8000) std::this_thread::sleep_for(milliseconds(1));
            const double moved = Since(started);
            server.StartRecording();
            std::this_thread::sleep_for(milliseconds(1000));
            if (Sounds(server.StopRecording())) {
                back.push_back(moved);
            } else {
                std::printf("run %d: nothing heard after the server came back\n", run);
            }
            // A hung server while the track plays: the window's calls.
            server.Stop();
            std::this_thread::sleep_for(milliseconds(200));
            double longest = 0;
            for (auto call :
                 {+[](media::TMediaPlayer& p) { (void)p.Position(); }, +[](media::TMediaPlayer& p) { (void)p.Mode(); },
                  +[](media::TMediaPlayer& p) { p.Pause(); }, +[](media::TMediaPlayer& p) { p.Pause(); },
                  +[](media::TMediaPlayer& p) { p.Stop(); }, +[](media::TMediaPlayer& p) { p.Close(); }}) {
                const auto start = Clock::now();
                call(player);
                longest = std::max(longest, Since(start));
            }
            callsHung.push_back(longest);
            server.Continue();
        }
        LetTheOutputClose();
        server.Stop();
        {
            media::TMediaPlayer player;
            player.FileName = track;
            const auto start = Clock::now();
            try {
                player.Open();
            } catch (const media::EMCIDeviceError&) {
            }
            openHung.push_back(Since(start));
        }
        server.Continue();
        LetTheOutputClose();
    }
    if (!back.empty()) Print("server started again -> the track moves on, and is heard", back);
    Print("hung server: longest call on a playing track", callsHung);
    Print("hung server: first Open returns", openHung);
}

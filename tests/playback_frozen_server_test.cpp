// The window while the sound server hangs (SIGSTOP): Play of the first track, whose open has
// to reach the server, waits for it only as long as the engine bounds the first open (3 s);
// then the window's timers go on firing. Its own program, so that the engine has no output
// open yet.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "support/Fixtures.h"
#include "support/FormFixture.h"
#include "support/SoundServer.h"
#include "support/Watchdog.h"
#include "vcl/Application.h"

namespace {

using namespace std::chrono_literals;

class FrozenServer : public FormFixture {};

TEST_F(FrozenServer, TimersKeepFiringWhilePlayWaitsOnAStoppedServer) {
    Watchdog watchdog(60s);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    SoundServer server(44100);
    form->l1->SetChecked(form->l1->Add(fixtures::WriteWav(dir / "a.wav", 2000)), true);
    form->l1->SetItemIndex(0);
    server.Stop();
    // Should Play hang on the server, the server goes on after a while, so that the test can
    // tell how long the window stood still.
    std::mutex lock;
    std::condition_variable over;
    bool done = false;
    std::thread unfreezer([&] {
        std::unique_lock<std::mutex> guard(lock);
        if (!over.wait_for(guard, 10s, [&] { return done; })) server.Continue();
    });

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks{0};
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    timer.start();
    QTimer::singleShot(0, [&] { vcl::Application->Dispatch([&] { form->PlayButton->Click(); }); });
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    timer.stop();
    ticks.push_back(clock.elapsed());
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    over.notify_one();
    unfreezer.join();
    server.Continue();
    vcl::Application->Dispatch([&] { form->StopButton->Click(); });

    qint64 longest = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i) longest = std::max(longest, ticks[i] - ticks[i - 1]);
    // The engine's bound on the first open, and half a second for a busy machine.
    EXPECT_LE(longest, 3500) << "the window stood still for " << longest << " ms while Play waited on the server";
}

}  // namespace

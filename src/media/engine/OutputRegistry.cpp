#include "media/engine/OutputRegistry.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "media/engine/OutputBackends.h"
#include "media/engine/SharedOutput.h"

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for Stop and Play again, or a track that cannot be opened, to find the output open.
constexpr auto kUnusedFor = std::chrono::seconds(3);
// How often an output in use is looked at for a lost backend.
constexpr auto kWatchEvery = std::chrono::milliseconds(100);

// What the owners' threads and the registry's thread share. Never destroyed: the thread waits
// on it until the program ends.
struct Outputs {
    std::mutex lock;
    std::condition_variable changed;
    SharedOutput* current = nullptr;
    std::vector<SharedOutput*> closing;  // out of use, for the registry's thread
    int deleting = 0;                    // outputs the thread is closing now
    bool opening = false;                // an owner is opening an output, without the lock
    bool threadStarted = false;
};

Outputs& TheOutputs() {
    static Outputs* outputs = new Outputs;
    return *outputs;
}

}  // namespace

void OutputRegistry::Watch() {
    pthread_setname_np(pthread_self(), "quilby-output");
    Outputs& outputs = TheOutputs();
    std::unique_lock<std::mutex> guard(outputs.lock);
    for (;;) {
        while (!outputs.closing.empty()) {
            SharedOutput* output = outputs.closing.back();
            outputs.closing.pop_back();
            ++outputs.deleting;
            guard.unlock();  // the owners' threads go on meanwhile
            delete output;
            guard.lock();
            --outputs.deleting;
            outputs.changed.notify_all();
        }
        SharedOutput* current = outputs.current;
        if (!current) {
            outputs.changed.wait(guard);
        } else if (current->uses_ > 0) {
            if (current->lost()) {
                guard.unlock();
                current->recover();
                guard.lock();
            } else {
                outputs.changed.wait_for(guard, kWatchEvery);
            }
        } else if (Clock::now() >= current->lastUse_ + kUnusedFor || current->lost() || current->failed()) {
            outputs.closing.push_back(current);
            outputs.current = nullptr;
        } else {
            outputs.changed.wait_until(guard, current->lastUse_ + kUnusedFor);
        }
    }
}

SharedOutput* OutputRegistry::Acquire(std::string& error) {
    Outputs& outputs = TheOutputs();
    std::unique_lock<std::mutex> guard(outputs.lock);
    for (;;) {
        outputs.changed.wait(guard, [&] { return !outputs.opening; });
        SharedOutput* current = outputs.current;
        if (current && (current->failed() || (current->uses_ == 0 && current->lost()))) {
            // Closed once the files that still use it have let it go.
            if (current->uses_ == 0) outputs.closing.push_back(current);
            outputs.current = nullptr;
            outputs.changed.notify_all();
            continue;
        }
        if (current) break;
        // Some systems have room for one device only: a device still being closed goes first.
        outputs.changed.wait(
            guard, [&] { return outputs.deleting == 0 && (outputs.closing.empty() || !outputs.threadStarted); });
        if (outputs.opening || outputs.current) continue;
        outputs.opening = true;
        guard.unlock();
        SharedOutput* opened = OpenSystemOutput(error);
        guard.lock();
        outputs.opening = false;
        outputs.changed.notify_all();
        if (!opened) return nullptr;
        opened->counted_ = true;
        outputs.current = opened;
    }
    if (!outputs.threadStarted) {
        try {
            std::thread(&Watch).detach();
            outputs.threadStarted = true;
        } catch (const std::system_error&) {
            // No thread now: the output stays open, unwatched, until an open succeeds in starting it.
        }
    }
    ++outputs.current->uses_;
    return outputs.current;
}

void OutputRegistry::Release(SharedOutput& output) {
    if (!output.counted_) return;
    Outputs& outputs = TheOutputs();
    std::lock_guard<std::mutex> guard(outputs.lock);
    if (--output.uses_ == 0) {
        output.lastUse_ = Clock::now();
        // One that is no longer the current output has failed: it goes now.
        if (&output != outputs.current) outputs.closing.push_back(&output);
        outputs.changed.notify_all();
    }
}

}  // namespace media

/*
 * ReturnsWithin runs a call on a thread of its own and waits, under one mutex and condition
 * variable, for it to finish within a limit. The limit is counted from the moment that thread
 * actually starts. On a timeout it runs `unblock` and then still joins the thread. Watchdog starts
 * a watcher thread when it is constructed; the destructor sets `over_` and joins it. If the limit
 * passes first, the watcher names the running test and ends the whole process.
 */
#include "support/Watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

bool ReturnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                   const std::function<void()>& unblock) {
    using Clock = std::chrono::steady_clock;
    std::mutex lock;
    std::condition_variable changed;
    Clock::time_point started;
    bool calling = false, done = false;
    std::thread caller([&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            started = Clock::now();
            calling = true;
        }
        changed.notify_one();
        call();
        {
            std::lock_guard<std::mutex> guard(lock);
            done = true;
        }
        changed.notify_one();
    });
    bool inTime;
    {
        // Timed from the call itself: a new thread may wait a while for a core on a busy machine.
        std::unique_lock<std::mutex> guard(lock);
        // Waiting for `calling` first means `started` is set before the deadline is computed from
        // it.
        changed.wait(guard, [&] { return calling; });
        inTime = changed.wait_until(guard, started + limit, [&] { return done; });
    }
    // `unblock` has to come before the join: otherwise a call stuck forever would keep join, and
    // the test, waiting with it.
    if (!inTime) unblock();
    caller.join();
    return inTime;
}

Watchdog::Watchdog(std::chrono::seconds limit) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside any running test, current_test_info returns null, so the message names "the
    // program".
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "the program";
    thread_ = std::thread([this, limit, name] {
        std::unique_lock<std::mutex> guard(lock_);
        // The predicate also covers a destructor that ran before this wait began: `over_` is
        // already true, and the thread returns at once.
        if (done_.wait_for(guard, limit, [this] { return over_; })) return;
        std::fprintf(stderr, "%s still runs after %lld s: it hangs\n", name.c_str(), (long long)limit.count());
        // _exit ends the process without running destructors or atexit handlers, so no other
        // thread or object can block the exit.
        _exit(3);  // the sound servers end with us
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The flag is set under the lock so that the watcher sees it either before it waits or
        // when it is woken, and never misses it.
        over_ = true;
    }
    done_.notify_one();
    thread_.join();
}

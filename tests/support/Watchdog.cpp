#include "support/Watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

bool ReturnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                   const std::function<void()>& unblock) {
    std::mutex lock;
    std::condition_variable returned;
    bool done = false;
    std::thread caller([&] {
        call();
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        returned.notify_one();
    });
    bool inTime;
    {
        std::unique_lock<std::mutex> guard(lock);
        inTime = returned.wait_for(guard, limit, [&] { return done; });
    }
    if (!inTime) unblock();
    caller.join();
    return inTime;
}

Watchdog::Watchdog(std::chrono::seconds limit) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "the program";
    thread_ = std::thread([this, limit, name] {
        std::unique_lock<std::mutex> guard(lock_);
        if (done_.wait_for(guard, limit, [this] { return over_; })) return;
        std::fprintf(stderr, "%s still runs after %lld s: it hangs\n", name.c_str(), (long long)limit.count());
        _exit(3);  // the sound servers end with us
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        over_ = true;
    }
    done_.notify_one();
    thread_.join();
}

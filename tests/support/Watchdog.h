#pragma once
// Against hangs: a call that does not return in time fails its test instead of blocking the
// run, and a test program that hangs all the same ends with a message.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs `call` on a thread of its own and returns whether it returned within `limit`. When it
// has not, `unblock` runs (it should free what the call waits on), and the call is waited for.
bool ReturnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                   const std::function<void()>& unblock);

// Ends the program, naming the test that runs, when it still lives after `limit`.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

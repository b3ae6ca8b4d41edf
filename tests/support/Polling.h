#pragma once
// Waiting, in a test, on what happens in real time.

#include <chrono>
#include <thread>

namespace polling {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since `start`.
inline int Since(Clock::time_point start) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Looks every 2 ms until the condition holds; false when it does not within `limit`.
template <typename Condition>
bool Within(std::chrono::milliseconds limit, Condition condition) {
    for (const auto end = Clock::now() + limit; !condition();) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace polling

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/manual_clock.h"

namespace lumra::test {

// The manual clock, telling the test how many waits have begun, so the test
// moves time only once a poll is waiting (its deadline is then fixed).
class WatchedClock final : public Clock {
public:
    TimePoint now() const override { return clock_.now(); }
    bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) const override {
        ++waits_;
        return clock_.waitUntil(cv, lock, deadline, ready);
    }
    void advance(std::chrono::steady_clock::duration by) { clock_.advance(by); }
    int waits() const { return waits_; }

private:
    ManualClock clock_;
    mutable std::atomic<int> waits_ = 0;
};

// Waits in real time, with a bound, until `done` holds.
inline bool eventually(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace lumra::test

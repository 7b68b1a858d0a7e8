#pragma once

#include <chrono>
#include <mutex>

#include "common/clock.h"

namespace lumra::test {

// A clock that stands still until the test moves it, so a rule of 25 seconds
// is checked without waiting 25 seconds.
class ManualClock final : public Clock {
public:
    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    void advance(std::chrono::steady_clock::duration by) {
        std::lock_guard lock(mutex_);
        now_ += by;
    }

    // A waiter looks at the time again every millisecond of real time, so
    // advance() needs no way to reach the condition variables.
    bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) const override {
        while (!ready()) {
            if (now() >= deadline) return false;
            cv.wait_for(lock, std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    TimePoint now_{};
};

}  // namespace lumra::test

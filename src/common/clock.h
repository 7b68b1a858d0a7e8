#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace lumra {

// The time that timers and time-outs read. Production code uses steadyClock();
// tests hand in a clock they move by hand, so a rule measured in seconds or
// minutes runs in milliseconds.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;

    // Waits on `cv` (with `lock` held) until `ready()` holds or this clock has
    // reached `deadline`; answers ready(). Like condition_variable::wait_until,
    // but on this clock's time.
    virtual bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                           const std::function<bool()>& ready) const = 0;

    // Blocks the calling thread until this clock has moved on by `pause`.
    void sleepFor(std::chrono::steady_clock::duration pause) const {
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        waitUntil(never, lock, now() + pause, [] { return false; });
    }
};

class SteadyClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) const override {
        return cv.wait_until(lock, deadline, ready);
    }
};

// The wall-clock time in milliseconds since the epoch, as stored in records.
inline std::int64_t wallClockMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The process's real monotonic clock.
inline const Clock& steadyClock() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace lumra

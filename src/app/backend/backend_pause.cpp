/*
 * Waits on a clock so that a stop request can cut the wait short.
 */
#include "app/backend/backend_pause.h"

#include <condition_variable>
#include <mutex>

namespace lumra::app {

bool pauseUnlessStopped(const Clock& clock, std::stop_token stop, std::chrono::steady_clock::duration pause) {
    std::mutex mutex;
    std::condition_variable woken;
    const std::stop_callback wake(stop, [&] {
        std::lock_guard lock(mutex);
        woken.notify_all();
    });
    // Locked only after the callback is registered: if stop was already requested, the callback
    // runs inside that constructor on this thread and would deadlock.
    std::unique_lock lock(mutex);
    clock.waitUntil(woken, lock, clock.now() + pause, [&] { return stop.stop_requested(); });
    return !stop.stop_requested();
}

}  // namespace lumra::app

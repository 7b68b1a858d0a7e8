#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace lumra::host {

// Runs tasks that may block for a long time (a program that never ends keeps
// its thread). A task never waits behind another one: when every thread is
// busy, a new thread is started. Idle threads are kept for reuse.
// Destroying the pool does not wait for running tasks: their threads finish
// on their own.
class WorkerPool {
public:
    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task);

    // Waits until no task is queued or running, at most `limit`; false when
    // some are still going.
    bool waitUntilIdle(std::chrono::milliseconds limit);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace lumra::host

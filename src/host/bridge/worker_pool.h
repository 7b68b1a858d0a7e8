#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace lumra::host {

// Runs tasks that may block for a long time (a program that never ends keeps
// its thread). A task never waits behind another one: when every thread is
// busy, a new thread is started. Idle threads are kept for reuse. A task that
// throws is reported as a diagnostic line; its thread carries on.
//
// At exit the owner calls stop(), ends what the tasks wait on, and then
// waitUntilIdle() before it tears down what the tasks use. Destroying the
// pool stops it but does not wait: threads still running finish on their own.
class WorkerPool {
public:
    // `name` says whose tasks these are in diagnostic lines.
    explicit WorkerPool(std::string name);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `task` on a pool thread; false once the pool is stopped (the task
    // is dropped without running).
    bool post(std::function<void()> task);

    // Takes no more tasks and asks those already taken to stop through
    // stopToken(); they still run, so each task that was taken runs once.
    // Does not wait.
    void stop();
    // Requested once stop() has been called; tasks that wait for long check it.
    std::stop_token stopToken() const;

    // Waits until no task is queued or running, at most `limit`; false when
    // some are still going.
    bool waitUntilIdle(std::chrono::milliseconds limit);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace lumra::host

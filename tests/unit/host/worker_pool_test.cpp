/*
 * Checks how a worker pool ends its tasks and survives their failures. stop() signals the token a
 * running task holds and makes later posts return false, while waitUntilIdle() waits up to a limit
 * and tells whether the work ended. Promises show when a task has started or may finish, so the
 * order of steps doesn't depend on sleeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>

#include "app/captured_diagnostics.h"
#include "host/bridge/worker_pool.h"

namespace lumra::host {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, StoppingAsksRunningTasksToEndAndRefusesNewOnes) {
    WorkerPool pool("test pool");
    std::promise<void> running;
    std::atomic<bool> sawStop = false;
    // The token is copied into the task; the locals are used by reference and must outlive it.
    ASSERT_TRUE(pool.post([&, stop = pool.stopToken()] {
        running.set_value();
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // Bounded, so a pool that never asks cannot hang the test.
        (void)wake.wait_for(lock, stop, 10s, [] { return false; });
        sawStop = stop.stop_requested();
    }));
    // Stopping before the task has begun would not test a running one.
    ASSERT_EQ(running.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(pool.waitUntilIdle(20ms));

    pool.stop();
    EXPECT_TRUE(pool.waitUntilIdle(5s));
    EXPECT_TRUE(sawStop);

    std::atomic<bool> ran = false;
    EXPECT_FALSE(pool.post([&] { ran = true; }));
    EXPECT_TRUE(pool.waitUntilIdle(0ms));
    EXPECT_FALSE(ran);
}

TEST(WorkerPool, TheWaitAtExitIsBoundedByATaskThatDoesNotStop) {
    WorkerPool pool("test pool");
    std::promise<void> release;
    // A shared future can be copied, so the task holds its own.
    auto released = release.get_future().share();
    ASSERT_TRUE(pool.post([released] { (void)released.wait_for(10s); }));
    pool.stop();
    EXPECT_FALSE(pool.waitUntilIdle(50ms));
    release.set_value();
    EXPECT_TRUE(pool.waitUntilIdle(5s));
}

TEST(WorkerPool, ATaskThatThrowsIsReportedAndThePoolGoesOn) {
    test::CapturedDiagnostics diagnostics;
    WorkerPool pool("test pool");
    ASSERT_TRUE(pool.post([] { throw std::runtime_error("lost the network"); }));
    // Waiting here ends the failed task first, so the next post shows that the pool still works
    // after the exception.
    ASSERT_TRUE(pool.waitUntilIdle(5s));
    std::promise<void> next;
    ASSERT_TRUE(pool.post([&] { next.set_value(); }));
    EXPECT_EQ(next.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{"[lumra] test pool: lost the network"});
}

}  // namespace
}  // namespace lumra::host

/*
 * Runs posted tasks on detached threads that share one State. post() queues a task and starts a
 * thread when too few are idle; work() is each thread's loop, which takes tasks in order and keeps
 * the idle and running counts. After stop() the threads drain the queue and leave, and
 * waitUntilIdle() watches that same queue and the running count. The mutex guards the queue, the
 * counts and the stopped flag.
 */
#include "host/bridge/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "app/foundation/diagnostics.h"

namespace lumra::host {

struct WorkerPool::State {
    explicit State(std::string poolName) : name(std::move(poolName)) {}

    const std::string name;
    std::stop_source stopping;  // requested by stop(); read without the lock
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    std::size_t idle = 0;
    std::size_t running = 0;
    std::condition_variable idleChanged;
    bool stopped = false;

    static void work(const std::shared_ptr<State>& state) {
        std::unique_lock lock(state->mutex);
        while (true) {
            ++state->idle;
            state->wake.wait(lock, [&] { return state->stopped || !state->queue.empty(); });
            --state->idle;
            // Tests the queue, not the stopped flag, so tasks taken before stop() still run and a
            // thread leaves only when none is queued.
            if (state->queue.empty()) return;
            auto task = std::move(state->queue.front());
            state->queue.pop_front();
            // Counted under the same lock as the pop; otherwise waitUntilIdle() could see an empty
            // queue and miss this task.
            ++state->running;
            lock.unlock();
            app::runGuarded(state->name, task);
            // The task's captures go while the thread still counts as running,
            // so an owner that saw the pool idle can tear down what they hold.
            task = nullptr;
            lock.lock();
            --state->running;
            state->idleChanged.notify_all();
        }
    }
};

WorkerPool::WorkerPool(std::string name) : state_(std::make_shared<State>(std::move(name))) {}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) return false;
        state_->queue.push_back(std::move(task));
        // A notified thread counts as idle until it wakes, so idle is compared with the whole
        // queue: one idle thread and two queued tasks give 1 < 2 and start another. The thread's
        // own reference keeps State alive after the pool is destroyed.
        if (state_->idle < state_->queue.size()) std::thread([state = state_] { State::work(state); }).detach();
    }
    state_->wake.notify_one();
    return true;
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
    }
    state_->stopping.request_stop();
    state_->wake.notify_all();
}

std::stop_token WorkerPool::stopToken() const { return state_->stopping.get_token(); }

bool WorkerPool::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->idleChanged.wait_for(lock, limit, [this] { return state_->queue.empty() && state_->running == 0; });
}

}  // namespace lumra::host

#include "host/bridge/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lumra::host {

struct WorkerPool::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    std::size_t idle = 0;
    std::size_t running = 0;
    std::condition_variable idleChanged;
    bool stopping = false;

    static void work(const std::shared_ptr<State>& state) {
        std::unique_lock lock(state->mutex);
        while (true) {
            ++state->idle;
            state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            --state->idle;
            if (state->queue.empty()) return;
            auto task = std::move(state->queue.front());
            state->queue.pop_front();
            ++state->running;
            lock.unlock();
            task();
            lock.lock();
            --state->running;
            state->idleChanged.notify_all();
        }
    }
};

WorkerPool::WorkerPool() : state_(std::make_shared<State>()) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
}

void WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(task));
        if (state_->idle < state_->queue.size()) std::thread([state = state_] { State::work(state); }).detach();
    }
    state_->wake.notify_one();
}

bool WorkerPool::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->idleChanged.wait_for(lock, limit, [this] { return state_->queue.empty() && state_->running == 0; });
}

}  // namespace lumra::host

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/foundation/state_json.h"
#include "app/foundation/subscription.h"

namespace lumra::app {

// A store of app state: a plain struct behind the store's lock, read as a copy,
// changed atomically, with subscribers told of every change. `State` needs a
// `Json toJson(const State&)` found by argument-dependent lookup; that is the
// snapshot the view renders.
template <class State>
class Store {
public:
    using Listener = std::function<void(const State&)>;

    explicit Store(State initial = State{}) : core_(std::make_shared<Core>(std::move(initial))) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    State get() const {
        std::lock_guard lock(core_->mutex);
        return core_->state;
    }

    // Changes the state in one step: `change` gets the state under the store's
    // lock, so a check and the write that depends on it ("is this still the
    // current run? then record its result") cannot be split by another
    // thread. `change` must not call into this store. Answers what `change`
    // answers.
    template <class Change>
    auto update(Change&& change) {
        return transact([&change](State& state) { return change(state); });
    }

    // Calls `listener` with the new state after every change, in the order of
    // the changes and never under the store's lock, so a listener may read or
    // change this store. A change made by a listener (or by another thread
    // while listeners run) is delivered after the current one by the thread
    // already delivering; `update` may therefore return before its listeners
    // ran. After detaching, a listener may still get a change whose delivery
    // had begun.
    Subscription subscribe(Listener listener) {
        std::lock_guard lock(core_->mutex);
        const auto id = core_->nextListenerId++;
        core_->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
        return Subscription([weak = std::weak_ptr<Core>(core_), id] {
            if (auto core = weak.lock()) {
                std::lock_guard relock(core->mutex);
                core->listeners.erase(id);
            }
        });
    }

    // The state as the view sees it.
    Json snapshot() const { return toJson(get()); }

protected:
    // Runs `step` on the state under the lock, then delivers the new state to
    // the listeners; answers what `step` answers. A derived store uses it to
    // do more under the same lock (a persisted store writes its record there,
    // so the record follows the changes in their order).
    template <class Step>
    auto transact(Step&& step) {
        std::unique_lock lock(core_->mutex);
        if constexpr (std::is_void_v<std::invoke_result_t<Step&, State&>>) {
            step(core_->state);
            deliver(lock);
        } else {
            auto answer = step(core_->state);
            deliver(lock);
            return answer;
        }
    }

private:
    struct Core {
        explicit Core(State initial) : state(std::move(initial)) {}
        std::mutex mutex;
        State state;
        std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
        std::uint64_t nextListenerId = 0;
        std::deque<State> undelivered;  // changes not yet handed to the listeners, oldest first
        bool delivering = false;        // a thread is handing changes to the listeners
    };

    void deliver(std::unique_lock<std::mutex>& lock) {
        Core& core = *core_;
        if (core.listeners.empty()) return;
        core.undelivered.push_back(core.state);
        // One thread delivers at a time, so every listener sees the changes in
        // their order; the others leave theirs in the queue for it.
        if (core.delivering) return;
        core.delivering = true;
        try {
            while (!core.undelivered.empty()) {
                State next = std::move(core.undelivered.front());
                core.undelivered.pop_front();
                std::vector<std::shared_ptr<Listener>> listeners;
                for (const auto& entry : core.listeners) listeners.push_back(entry.second);
                lock.unlock();
                for (const auto& listener : listeners) (*listener)(next);
                lock.lock();
            }
        } catch (...) {
            if (!lock.owns_lock()) lock.lock();
            core.delivering = false;
            throw;
        }
        core.delivering = false;
    }

    std::shared_ptr<Core> core_;
};

}  // namespace lumra::app

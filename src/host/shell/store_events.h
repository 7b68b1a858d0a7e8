#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/foundation/subscription.h"

namespace lumra::host {

class WebBridge;

// Sends the view a store's snapshot as the host event "store" ({name, state})
// whenever the store changes, at most about thirty times a second per store:
// changes that come faster are folded into one snapshot of the latest state.
// Lives on the main thread; the stores may change on any thread.
class StoreEvents : public QObject {
public:
    explicit StoreEvents(WebBridge& bridge);
    ~StoreEvents() override;

    // `store`: anything with subscribe() and snapshot(), as every app store and
    // view has; what its listeners are handed is not looked at.
    template <class AppStore>
    void watch(const std::string& name, AppStore& store) {
        snapshots_[name] = [&store] { return store.snapshot(); };
        subscriptions_.push_back(
            store.subscribe([pending = pending_, name](const auto&...) { pending->changed(name); }));
    }

private:
    // What a store's listener touches. A store may still deliver a change it
    // had begun to deliver after its subscription is gone, so the listeners
    // hold this part, not the StoreEvents itself, which they reach only while
    // it is attached.
    struct Pending {
        std::mutex mutex;
        StoreEvents* owner;  // null once detached
        std::set<std::string> scheduled;
        void changed(const std::string& name);  // any thread
    };

    void schedule(const std::string& name);  // main thread
    void send(const std::string& name);      // main thread

    WebBridge& bridge_;
    std::map<std::string, std::function<nlohmann::json()>> snapshots_;
    std::map<std::string, std::chrono::steady_clock::time_point> lastSent_;
    std::shared_ptr<Pending> pending_;
    std::vector<app::Subscription> subscriptions_;
};

}  // namespace lumra::host

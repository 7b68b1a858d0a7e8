#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <mutex>
#include <string>
#include <vector>

#include "app/foundation/subscription.h"

namespace lumra::host {

class WebBridge;

// Sends the view a store's snapshot as the host event "store" ({name, state})
// whenever the store changes, at most about thirty times a second per store:
// changes that come faster are folded into one snapshot of the latest state.
class StoreEvents : public QObject {
public:
    explicit StoreEvents(WebBridge& bridge) : bridge_(bridge) {}

    // `store`: anything with subscribe() and snapshot(), as every app store has.
    template <class AppStore>
    void watch(const std::string& name, AppStore& store) {
        snapshots_[name] = [&store] { return store.snapshot(); };
        subscriptions_.push_back(store.subscribe([this, name](const auto&) { changed(name); }));
    }

private:
    void changed(const std::string& name);  // any thread
    void send(const std::string& name);     // main thread

    WebBridge& bridge_;
    std::map<std::string, std::function<nlohmann::json()>> snapshots_;
    std::vector<app::Subscription> subscriptions_;
    std::mutex mutex_;
    std::map<std::string, bool> scheduled_;
    std::map<std::string, std::chrono::steady_clock::time_point> lastSent_;
};

}  // namespace lumra::host

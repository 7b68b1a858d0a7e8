#include "host/shell/store_events.h"

#include <QTimer>

#include "host/shell/web_bridge.h"

namespace lumra::host {
namespace {

constexpr auto kMinimumInterval = std::chrono::milliseconds(33);

}  // namespace

void StoreEvents::changed(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (scheduled_[name]) return;  // the snapshot still to be sent will carry this change
        scheduled_[name] = true;
    }
    bridge_.postToMain([this, name] {
        const auto since = std::chrono::steady_clock::now() - lastSent_[name];
        const auto wait = since >= kMinimumInterval
                              ? std::chrono::milliseconds(0)
                              : std::chrono::duration_cast<std::chrono::milliseconds>(kMinimumInterval - since);
        QTimer::singleShot(wait, this, [this, name] { send(name); });
    });
}

void StoreEvents::send(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        scheduled_[name] = false;
    }
    lastSent_[name] = std::chrono::steady_clock::now();
    bridge_.emitHostEvent("store", {{"name", name}, {"state", snapshots_.at(name)()}});
}

}  // namespace lumra::host

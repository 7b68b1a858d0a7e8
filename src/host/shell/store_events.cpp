#include "host/shell/store_events.h"

#include <QMetaObject>
#include <QTimer>

#include "app/foundation/diagnostics.h"
#include "host/shell/web_bridge.h"

namespace lumra::host {
namespace {

constexpr auto kMinimumInterval = std::chrono::milliseconds(33);

}  // namespace

StoreEvents::StoreEvents(WebBridge& bridge) : bridge_(bridge), pending_(std::make_shared<Pending>()) {
    pending_->owner = this;
}

StoreEvents::~StoreEvents() {
    {
        std::lock_guard lock(pending_->mutex);
        pending_->owner = nullptr;
    }
    subscriptions_.clear();
}

void StoreEvents::Pending::changed(const std::string& name) {
    std::lock_guard lock(mutex);
    // The snapshot still to be sent will carry this change.
    if (!owner || !scheduled.insert(name).second) return;
    // Queued on the owner, so the call is dropped if the owner goes first; the
    // lock keeps it from going while the call is being queued.
    QMetaObject::invokeMethod(owner, [owner = owner, name] { owner->schedule(name); }, Qt::QueuedConnection);
}

void StoreEvents::schedule(const std::string& name) {
    const auto since = std::chrono::steady_clock::now() - lastSent_[name];
    const auto wait = since >= kMinimumInterval
                          ? std::chrono::milliseconds(0)
                          : std::chrono::duration_cast<std::chrono::milliseconds>(kMinimumInterval - since);
    QTimer::singleShot(wait, this, [this, name] { send(name); });
}

void StoreEvents::send(const std::string& name) {
    {
        std::lock_guard lock(pending_->mutex);
        pending_->scheduled.erase(name);
    }
    lastSent_[name] = std::chrono::steady_clock::now();
    // A snapshot that cannot be made is reported; the next change tries again.
    app::runGuarded("store " + name, [&] {
        bridge_.emitHostEvent("store", {{"name", name}, {"state", snapshots_.at(name)()}});
    });
}

}  // namespace lumra::host

/*
 * Matches the desktop's answers to the notes waiting for them. open registers a slot under an id,
 * its holder waits on the slot, and answer or closeAll takes the slot out of the map and fills it.
 * Slots are shared, so a holder can still use its slot after the map has dropped it.
 */
#include "host/editserver/pending_notes.h"

namespace lumra::host {

void ReplySlot::fill(std::string status) {
    {
        std::lock_guard lock(mutex_);
        if (status_) return;
        status_ = std::move(status);
    }
    arrived_.notify_all();
}

void ReplySlot::waitUntil(const Clock& clock, Clock::TimePoint deadline) {
    std::unique_lock lock(mutex_);
    // The condition also covers a status that came in before the wait began.
    clock.waitUntil(arrived_, lock, deadline, [this] { return status_.has_value(); });
}

std::optional<std::string> ReplySlot::status() {
    std::lock_guard lock(mutex_);
    return status_;
}

std::shared_ptr<ReplySlot> PendingNotes::open(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (closed_) return nullptr;
    auto slot = std::make_shared<ReplySlot>();
    if (!slots_.emplace(id, slot).second) return nullptr;
    return slot;
}

bool PendingNotes::answer(const std::string& id, std::string status) {
    std::shared_ptr<ReplySlot> slot;
    {
        std::lock_guard lock(mutex_);
        auto found = slots_.find(id);
        if (found == slots_.end()) return false;
        // Taken out under the lock but filled after it: of two answers to one id, only the first
        // finds the slot.
        slot = std::move(found->second);
        slots_.erase(found);
    }
    slot->fill(std::move(status));
    return true;
}

void PendingNotes::remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    slots_.erase(id);
}

void PendingNotes::closeAll() {
    std::map<std::string, std::shared_ptr<ReplySlot>> waiting;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        waiting.swap(slots_);
    }
    for (auto& [id, slot] : waiting) slot->fill("no_desktop");
}

}  // namespace lumra::host

#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/clock.h"

namespace lumra::host {

// A one-shot place for the desktop's answer to one note: the first status put
// in stays, later ones are dropped.
class ReplySlot {
public:
    void fill(std::string status);
    // Returns once a status is in or `deadline` on `clock` has passed.
    void waitUntil(const Clock& clock, Clock::TimePoint deadline);
    std::optional<std::string> status();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::optional<std::string> status_;
};

// Notes handed to the desktop and not yet answered (`pending_notes`). The lock
// is held only to insert, look up and remove, never while a note waits.
class PendingNotes {
public:
    // A new slot for the note `id`; none when that id is already pending or the
    // desktop is going away.
    std::shared_ptr<ReplySlot> open(const std::string& id);
    // Removes the note `id` and hands it `status`; false for an id that is not
    // pending (answered, timed out or never known).
    bool answer(const std::string& id, std::string status);
    void remove(const std::string& id);
    // The desktop is going away: every waiting note is answered "no_desktop"
    // at once and no new note is taken.
    void closeAll();

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ReplySlot>> slots_;
    bool closed_ = false;
};

}  // namespace lumra::host

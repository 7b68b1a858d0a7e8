#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/backend/phone_notes.h"
#include "app/foundation/store.h"
#include "app/product/changes/change_outcome.h"
#include "common/clock.h"

namespace lumra::app {

inline constexpr std::chrono::seconds kPhoneNotesPollInterval{20};

// A note from the phone shown on the product tab, waiting for the user.
struct ShownPhoneNote {
    std::string id;
    std::string text;
    bool operator==(const ShownPhoneNote&) const = default;
};

struct PhoneNotesState {
    std::vector<ShownPhoneNote> notes;
    bool operator==(const PhoneNotesState&) const = default;
};

// {"notes": [{"id", "text"}, ...]}
Json toJson(const PhoneNotesState& state);

// What the watcher reaches outside itself.
struct PhoneNotesPorts {
    std::function<std::vector<PhoneNote>(const std::string& clientId)> fetch;
    std::function<void(const std::string& noteId)> markHandled;
    std::function<void(const std::string& clientId, PhoneReply reply)> reply;
    // Whether the pipeline shows the finished product, so a change may start.
    std::function<bool()> isDone;
    // Starts a change request with `text`; `onOutcome` is called once, on any
    // thread (also before startChange returns), when its preflight has ended.
    std::function<void(const std::string& text, std::function<void(ChangeOutcome)> onOutcome)> startChange;
};

// The notes the user sends from the phone about the open product. A note of
// kind "command" is applied as it stands, once: its id is claimed before the
// change starts, so a poll that sees it again before the service has it
// marked handled does not start it twice. The service hears about it only
// when the change really started; a refusal that may pass (busy, a missing
// tool or sign-in, a failed preflight) lets a later poll try again, and a
// request the usage policy blocks is dismissed. Other notes are shown, for
// the user to apply or dismiss.
class PhoneNotesWatcher {
public:
    PhoneNotesWatcher(PhoneNotesPorts ports, const Clock& clock);
    ~PhoneNotesWatcher();
    PhoneNotesWatcher(const PhoneNotesWatcher&) = delete;
    PhoneNotesWatcher& operator=(const PhoneNotesWatcher&) = delete;

    // The shown notes (the view's "phoneNotes" store).
    Store<PhoneNotesState>& store();

    // Watches the notes of product `clientId`: polls at once and every
    // kPhoneNotesPollInterval while the same id is watched. None (no product
    // open, not finished, or signed out) stops polling at once and clears the
    // shown notes, as does a different id before its first poll. May be
    // called from any thread, also from within a port.
    void watch(std::optional<std::string> clientId);

    // The user applies a shown note: its text starts a change. When it
    // started the note is dismissed with the reply "applied", when the usage
    // policy blocked it with "dismissed"; otherwise it stays shown. `done`
    // gets every outcome, so the view can say why a note stayed.
    void apply(const std::string& noteId, std::function<void(ChangeOutcome)> done);

    // The user is done with a shown note: it leaves the list, is never shown
    // again, and the service and the phone are told. Makes the requests on
    // the calling thread (they are time-bound).
    void dismiss(const std::string& noteId);

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace lumra::app

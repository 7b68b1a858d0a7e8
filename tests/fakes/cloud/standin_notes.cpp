/*
 * Keeps queued notes in a list and answers the three /api/messages methods from it. queue() adds a
 * note, a GET lists those of one product still open, and a PATCH sets the handled flag, which
 * takes the note out of later lists. One mutex guards the list and the id counter, so queueing and
 * answering can run on different threads.
 */
#include "standin_notes.h"

#include "standin_answers.h"

namespace lumra::fakes {

std::string StandInNotes::queue(const std::string& clientId, const std::string& kind, const std::string& text) {
    std::lock_guard lock(mutex_);
    // Ids count up from note-1 across all products and are not reused, since notes are never
    // removed.
    Note note{"note-" + std::to_string(++issued_), clientId, kind, text};
    notes_.push_back(note);
    return note.id;
}

std::optional<StandInOutcome> StandInNotes::answer(const RecordedRequest& request) {
    if (request.path != "/api/messages") return std::nullopt;
    if (request.method != "GET" && request.method != "PATCH" && request.method != "POST") return std::nullopt;
    if (!signedIn(request)) return unauthorised();
    if (request.method == "GET") {
        const auto clientId = request.queryValue("clientId");
        if (!clientId) return badRequest("clientId required");
        return list(*clientId);
    }
    if (request.method == "PATCH") {
        const auto id = request.queryValue("id");
        if (!id) return badRequest("id required");
        return markHandled(*id);
    }
    // A reply is only checked, not stored, and does not mark any note handled.
    const auto body = jsonObjectBody(request);
    if (!stringMember(body, "clientId") || !stringMember(body, "text")) return badRequest("clientId and text required");
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome StandInNotes::list(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    auto messages = nlohmann::json::array();
    for (const auto& note : notes_)
        if (note.clientId == clientId && !note.handled)
            messages.push_back({{"id", note.id}, {"kind", note.kind}, {"text", note.text}});
    return StandInOutcome::json(200, {{"messages", messages}});
}

StandInOutcome StandInNotes::markHandled(const std::string& id) {
    std::lock_guard lock(mutex_);
    for (auto& note : notes_)
        if (note.id == id) {
            // Marking the same id again also gives 200, because handled notes stay in the list.
            note.handled = true;
            return StandInOutcome::json(200, {{"ok", true}});
        }
    return StandInOutcome::json(404, {{"error", "message_not_found"}});
}

}  // namespace lumra::fakes

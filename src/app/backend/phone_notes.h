#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/backend/backend_context.h"

namespace lumra::app {

// A note the user sent from the phone about a product.
struct PhoneNote {
    std::string id;
    bool command = false;  // kind "command": a change to apply as it stands
    std::string text;
    bool operator==(const PhoneNote&) const = default;
};

// GET /api/messages?clientId=: the notes with a text id and a non-blank text
// (others are skipped). Without a token, on a failure or a refusal: none.
std::vector<PhoneNote> fetchPhoneNotes(const BackendContext& context, std::string_view clientId);

// PATCH /api/messages?id=: marks a note handled. Failures are ignored.
void markPhoneNoteHandled(const BackendContext& context, std::string_view noteId);

// What the phone is told about its note.
enum class PhoneReply { Applied, Dismissed };

// POST /api/messages {clientId, text}: "sys:command" for an applied note,
// "sys:note" for a dismissed one. Failures are ignored.
void replyToPhone(const BackendContext& context, std::string_view clientId, PhoneReply reply);

}  // namespace lumra::app

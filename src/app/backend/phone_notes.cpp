/*
 * Exchanges phone notes with the cloud service through one messages endpoint: GET reads them,
 * PATCH marks one handled, POST sends the reply. Each request first builds its headers from the
 * context's token and is not sent when that fails. Nothing here links the steps, so marking a note
 * handled and replying to it are separate calls for the caller to make. Problems are never
 * reported: a fetch comes back empty and the other calls just return.
 */
#include "app/backend/phone_notes.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/url_encoding.h"
#include "app/workspace/unicode_text.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

// Turns one array entry into a note, or nothing when it does not qualify, so one bad entry does
// not cost the others.
std::optional<PhoneNote> noteOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto id = entry.find("id");
    const auto text = entry.find("text");
    if (id == entry.end() || !id->is_string() || text == entry.end() || !text->is_string()) return std::nullopt;
    PhoneNote note{id->get<std::string>(), false, text->get<std::string>()};
    // Trimming serves only this test; the note keeps its text with the surrounding spaces.
    if (note.id.empty() || trimmed(note.text).empty()) return std::nullopt;
    const auto kind = entry.find("kind");
    // A missing, non-text or different kind leaves an ordinary note rather than dropping the
    // entry.
    note.command = kind != entry.end() && kind->is_string() && kind->get<std::string>() == "command";
    return note;
}

}  // namespace

std::vector<PhoneNote> fetchPhoneNotes(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return {};
    const auto result = context.http.send({
        .method = "GET",
        .url = context.cloud.url(std::string(endpoints::kMessages) + "?clientId=" + encodeUriComponent(clientId)),
        .headers = std::move(headers).value(),
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return {};
    // With exceptions off, broken JSON parses to a discarded value, which is not an object and so
    // ends in the empty list below.
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return {};
    const auto messages = body.find("messages");
    if (messages == body.end() || !messages->is_array()) return {};
    std::vector<PhoneNote> notes;
    for (const auto& entry : *messages)
        if (auto note = noteOf(entry)) notes.push_back(std::move(*note));
    return notes;
}

void markPhoneNoteHandled(const BackendContext& context, std::string_view noteId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return;
    // The result is dropped, so the caller cannot tell whether the note was marked.
    context.http.send({
        .method = "PATCH",
        .url = context.cloud.url(std::string(endpoints::kMessages) + "?id=" + encodeUriComponent(noteId)),
        .headers = std::move(headers).value(),
    });
}

void replyToPhone(const BackendContext& context, std::string_view clientId, PhoneReply reply) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return;
    context.http.send({
        .method = "POST",
        .url = context.cloud.url(endpoints::kMessages),
        .headers = std::move(headers).value(),
        .body = jsonText({{"clientId", clientId}, {"text", reply == PhoneReply::Applied ? "sys:command" : "sys:note"}}),
    });
}

}  // namespace lumra::app

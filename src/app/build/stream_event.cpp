/*
 * Turns one line of the agent's output into a typed event. parseStreamLine checks that the line is
 * a JSON object with a text `type`, picks the payload function for that type and returns the
 * payload together with the whole record. The small member readers below treat a missing field and
 * one of the wrong type alike, so past those first checks an odd record yields empty or absent
 * values, not a failure.
 */
#include "app/build/stream_event.h"

#include <cmath>
#include <limits>

#include "common/utf8.h"

namespace lumra::app {
namespace {

using nlohmann::json;

// How much of a bad line an error repeats: enough to recognise it.
constexpr std::size_t kQuotedLength = 80;

// The object check comes first because blocks come from the agent and may be plain strings or
// numbers. The pointer leads into `object`.
const json* member(const json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> textMember(const json& object, const char* name) {
    const json* value = member(object, name);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::string textOr(const json& object, const char* name) { return textMember(object, name).value_or(""); }

std::optional<double> numberMember(const json& object, const char* name) {
    const json* value = member(object, name);
    if (!value || !value->is_number()) return std::nullopt;
    const double number = value->get<double>();
    // A NaN would slip through both range comparisons in integerMember, so it is dropped here.
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

std::optional<int> integerMember(const json& object, const char* name) {
    const auto number = numberMember(object, name);
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined. 3000000000 gives nothing; 2.9 is cut to 2.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

bool flagMember(const json& object, const char* name) {
    const json* value = member(object, name);
    // Only a JSON true counts; the text "true" or the number 1 reads as false.
    return value && value->is_boolean() && value->get<bool>();
}

const json& contentOf(const json& record) {
    // Static, so the returned reference outlives the call and callers can loop over it without a
    // null check.
    static const json none = json::array();
    const json* message = member(record, "message");
    const json* content = message ? member(*message, "content") : nullptr;
    return content && content->is_array() ? *content : none;
}

// Tool output comes as a text or as a list of blocks, of which the text ones
// are kept.
std::string toolOutputText(const json* content) {
    if (!content) return {};
    if (content->is_string()) return content->get<std::string>();
    std::string text;
    if (content->is_array())
        for (const auto& block : *content)
            if (auto part = textMember(block, "text")) {
                // The line break goes between parts only: "a" and "b" give "a\nb", and an empty
                // first part adds no leading break.
                if (!text.empty()) text += '\n';
                text += *part;
            }
    return text;
}

StreamPayload systemPayload(const json& record) {
    const std::string subtype = textOr(record, "subtype");
    if (subtype == "init")
        return SystemInit{textOr(record, "session_id"), textOr(record, "model"), textOr(record, "claude_code_version")};
    if (subtype == "api_retry")
        return ApiRetry{integerMember(record, "attempt"), integerMember(record, "max_retries"),
                        integerMember(record, "retry_delay_ms"), integerMember(record, "error_status"),
                        textOr(record, "error")};
    if (subtype == "permission_denied")
        return PermissionDenied{textOr(record, "tool_name"), textOr(record, "tool_use_id"), textOr(record, "message")};
    // A subtype not handled above keeps its name, so it can still be told apart later.
    return OtherRecord{"system", subtype};
}

StreamPayload assistantPayload(const json& record) {
    AssistantTurn turn;
    if (const json* message = member(record, "message")) turn.messageId = textOr(*message, "id");
    // The flag sits on the record itself, whereas the id belongs to the inner message.
    turn.apiError = flagMember(record, "is_api_error_message");
    for (const auto& block : contentOf(record)) {
        const std::string type = textOr(block, "type");
        if (type == "text") {
            // A block without a text is skipped, but an empty text is kept as an entry of its own.
            if (auto text = textMember(block, "text")) turn.texts.push_back(std::move(*text));
        } else if (type == "tool_use") {
            const json* input = member(block, "input");
            // A call without `input` gets a JSON null, so it is still listed.
            turn.toolUses.push_back({textOr(block, "id"), textOr(block, "name"), input ? *input : json()});
        }
    }
    return turn;
}

StreamPayload userPayload(const json& record) {
    ToolResults results;
    for (const auto& block : contentOf(record))
        if (textOr(block, "type") == "tool_result")
            results.results.push_back(
                {textOr(block, "tool_use_id"), toolOutputText(member(block, "content")), flagMember(block, "is_error")});
    // A user record without tool results is not an empty ToolResults but an OtherRecord, so
    // consumers of results see at least one.
    if (results.results.empty()) return OtherRecord{"user", ""};
    return results;
}

StreamPayload resultPayload(const json& record) {
    ResultRecord result;
    // These stay optional instead of falling back to "" or 0, so a missing cost or result can be
    // told from a real zero or empty text.
    result.subtype = textMember(record, "subtype");
    result.isError = flagMember(record, "is_error");
    result.result = textMember(record, "result");
    result.totalCostUsd = numberMember(record, "total_cost_usd");
    result.numTurns = integerMember(record, "num_turns");
    result.terminalReason = textMember(record, "terminal_reason");
    result.apiErrorStatus = integerMember(record, "api_error_status");
    if (const json* errors = member(record, "errors"); errors && errors->is_array())
        for (const auto& error : *errors)
            if (error.is_string()) result.errors.push_back(error.get<std::string>());
    return result;
}

std::string quoted(std::string_view line) {
    // The limit counts bytes, not characters.
    if (line.size() <= kQuotedLength) return std::string(line);
    // The cut may split a character; the error text must stay valid UTF-8.
    return toUtf8Lossy(line.substr(0, kQuotedLength)) + "…";
}

}  // namespace

Result<StreamEvent> parseStreamLine(std::string_view line) {
    // Parsing without exceptions marks bad JSON as discarded, which is tested before the object
    // check so that each case gets its own message.
    json record = json::parse(line.begin(), line.end(), nullptr, false);
    if (record.is_discarded()) return fail("The agent's output line is not JSON: " + quoted(line));
    if (!record.is_object()) return fail("The agent's output line is not a JSON object: " + quoted(line));
    const auto type = textMember(record, "type");
    if (!type) return fail("The agent's output record has no type: " + quoted(line));

    // Unknown types keep this payload and are no error, so a new kind of record does not break the
    // stream.
    StreamPayload payload = OtherRecord{*type, textOr(record, "subtype")};
    if (*type == "system") payload = systemPayload(record);
    else if (*type == "assistant") payload = assistantPayload(record);
    else if (*type == "user") payload = userPayload(record);
    else if (*type == "result") payload = resultPayload(record);
    // The payload has been read out by now, so the record can be moved in beside it.
    return StreamEvent{std::move(payload), std::move(record)};
}

}  // namespace lumra::app

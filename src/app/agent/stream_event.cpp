#include "app/agent/stream_event.h"

#include <memory>

#include "app/agent/content_blocks.h"
#include "app/agent/json_members.h"
#include "common/utf8.h"

namespace lumra::app {
namespace {

using namespace std::string_view_literals;

// How much of a bad line an error repeats: enough to recognise it.
constexpr std::size_t kQuotedLength = 80;

// Lines up to this size share one parser per thread, whose buffers grow to
// the largest line it has read; a longer line gets a parser of its own, so
// one huge tool output does not keep its memory for the rest of the program.
constexpr std::size_t kSharedParserLimit = 1 << 20;

// The parser reads a little past the end of its input, so each line is
// copied into a buffer with that much room behind it.
struct LineParser {
    ondemand::parser parser;
    std::string buffer;

    simdjson::simdjson_result<ondemand::document> iterate(std::string_view line) {
        buffer.assign(line);
        buffer.append(simdjson::SIMDJSON_PADDING, ' ');
        return parser.iterate(simdjson::padded_string_view(buffer.data(), line.size(), buffer.size()));
    }
};

// A text member, absent as empty.
error_code readTextOr(ondemand::value value, std::string& target) {
    std::optional<std::string> text;
    if (const auto error = readText(value, text)) return error;
    target = text.value_or("");
    return simdjson::SUCCESS;
}

// The members of the three system records the engine tells apart are all
// different, so one pass reads them all and the subtype picks the payload.
error_code readSystem(ondemand::object& record, StreamPayload& payload) {
    std::string subtype;
    SystemInit init;
    ApiRetry retry;
    PermissionDenied denied;
    const auto error = forEachMember(record, [&](std::string_view key, ondemand::value value) -> error_code {
        if (key == "subtype"sv) return readTextOr(value, subtype);
        if (key == "session_id"sv) return readTextOr(value, init.sessionId);
        if (key == "model"sv) return readTextOr(value, init.model);
        if (key == "claude_code_version"sv) return readTextOr(value, init.version);
        if (key == "attempt"sv) return readInteger(value, retry.attempt);
        if (key == "max_retries"sv) return readInteger(value, retry.maxRetries);
        if (key == "retry_delay_ms"sv) return readInteger(value, retry.retryDelayMs);
        if (key == "error_status"sv) return readInteger(value, retry.errorStatus);
        if (key == "error"sv) return readTextOr(value, retry.error);
        if (key == "tool_name"sv) return readTextOr(value, denied.toolName);
        if (key == "tool_use_id"sv) return readTextOr(value, denied.toolUseId);
        if (key == "message"sv) return readTextOr(value, denied.message);
        return simdjson::SUCCESS;
    });
    if (subtype == "init") payload = std::move(init);
    else if (subtype == "api_retry") payload = std::move(retry);
    else if (subtype == "permission_denied") payload = std::move(denied);
    else payload = OtherRecord{"system", subtype};
    return error;
}

// Calls `onContent` with the `content` of the record's `message`, and
// `onId` with the message's `id`.
template <class OnId, class OnContent>
error_code readMessage(ondemand::value message, OnId&& onId, OnContent&& onContent) {
    return forEachMember(message, [&](std::string_view key, ondemand::value value) -> error_code {
        if (key == "id"sv) return onId(value);
        if (key == "content"sv) return onContent(value);
        return simdjson::SUCCESS;
    });
}

error_code readAssistant(ondemand::object& record, StreamPayload& payload) {
    AssistantTurn turn;
    bool apiError = false;
    const auto error = forEachMember(record, [&](std::string_view key, ondemand::value value) -> error_code {
        if (key == "is_api_error_message"sv) return readFlag(value, apiError);
        if (key != "message"sv) return simdjson::SUCCESS;
        turn = {};
        return readMessage(
            value, [&](ondemand::value id) { return readTextOr(id, turn.messageId); },
            [&](ondemand::value content) { return readAssistantContent(content, turn); });
    });
    turn.apiError = apiError;
    payload = std::move(turn);
    return error;
}

error_code readUser(ondemand::object& record, StreamPayload& payload) {
    ToolResults results;
    const auto error = forEachMember(record, [&](std::string_view key, ondemand::value value) -> error_code {
        if (key != "message"sv) return simdjson::SUCCESS;
        results.results.clear();
        return readMessage(
            value, [](ondemand::value) { return simdjson::SUCCESS; },
            [&](ondemand::value content) { return readToolResults(content, results.results); });
    });
    if (results.results.empty()) payload = OtherRecord{"user", ""};
    else payload = std::move(results);
    return error;
}

error_code readResult(ondemand::object& record, StreamPayload& payload) {
    ResultRecord result;
    const auto error = forEachMember(record, [&](std::string_view key, ondemand::value value) -> error_code {
        if (key == "subtype"sv) return readText(value, result.subtype);
        if (key == "is_error"sv) return readFlag(value, result.isError);
        if (key == "result"sv) return readText(value, result.result);
        if (key == "total_cost_usd"sv) return readNumber(value, result.totalCostUsd);
        if (key == "num_turns"sv) return readInteger(value, result.numTurns);
        if (key == "terminal_reason"sv) return readText(value, result.terminalReason);
        if (key == "api_error_status"sv) return readInteger(value, result.apiErrorStatus);
        if (key != "errors"sv) return simdjson::SUCCESS;
        result.errors.clear();
        return forEachElement(value, [&](ondemand::value element) {
            std::optional<std::string> text;
            const auto failed = readText(element, text);
            if (text) result.errors.push_back(std::move(*text));
            return failed;
        });
    });
    payload = std::move(result);
    return error;
}

error_code readOther(ondemand::object& record, const std::string& type, StreamPayload& payload) {
    OtherRecord other{type, ""};
    const auto error = forEachMember(record, [&](std::string_view key, ondemand::value value) {
        return key == "subtype"sv ? readTextOr(value, other.subtype) : simdjson::SUCCESS;
    });
    payload = std::move(other);
    return error;
}

error_code readRecord(ondemand::object& record, const std::string& type, StreamPayload& payload) {
    if (type == "system") return readSystem(record, payload);
    if (type == "assistant") return readAssistant(record, payload);
    if (type == "user") return readUser(record, payload);
    if (type == "result") return readResult(record, payload);
    return readOther(record, type, payload);
}

std::string quoted(std::string_view line) {
    // The line, or its cut, may not be valid UTF-8; the error text must be.
    if (line.size() <= kQuotedLength) return toUtf8Lossy(line);
    return toUtf8Lossy(line.substr(0, kQuotedLength)) + "…";
}

Error notJson(std::string_view line) { return fail("The agent's output line is not JSON: " + quoted(line)); }

// A line that is not an object is rare; only then is it checked in full, to
// tell JSON of another kind from what is no JSON at all.
Error notAnObject(std::string_view line) {
    simdjson::dom::parser validator;
    if (validator.parse(line.data(), line.size(), true).error()) return notJson(line);
    return fail("The agent's output line is not a JSON object: " + quoted(line));
}

Result<StreamEvent> parseWith(LineParser& reader, std::string_view line) {
    ondemand::document document;
    ondemand::json_type rootType;
    if (reader.iterate(line).get(document) || document.type().get(rootType)) return notJson(line);
    if (rootType != ondemand::json_type::object) return notAnObject(line);
    ondemand::object record;
    if (document.get_object().get(record)) return notJson(line);

    // The type decides which members count, and it need not come first.
    ondemand::value typeValue;
    std::optional<std::string> type;
    const auto found = record.find_field_unordered("type").get(typeValue);
    if (found && found != simdjson::NO_SUCH_FIELD) return notJson(line);
    if (!found && readText(typeValue, type)) return notJson(line);
    bool empty = false;
    if (record.reset().get(empty)) return notJson(line);

    StreamEvent event{OtherRecord{}};
    const auto error = readRecord(record, type.value_or(""), event.payload);
    if (error == simdjson::DEPTH_ERROR)
        return fail("The agent's output line is nested too deeply: " + quoted(line));
    // Past the record there must be nothing: no second record on the line.
    if (error || document.current_location().error() != simdjson::OUT_OF_BOUNDS) return notJson(line);
    if (!type) return fail("The agent's output record has no type: " + quoted(line));
    return event;
}

}  // namespace

Result<StreamEvent> parseStreamLine(std::string_view line) {
    if (line.size() > kSharedParserLimit) {
        const auto own = std::make_unique<LineParser>();
        return parseWith(*own, line);
    }
    thread_local LineParser shared;
    return parseWith(shared, line);
}

}  // namespace lumra::app

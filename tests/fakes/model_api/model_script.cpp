/*
 * Chooses a reply from the prompt alone and can recast a finished message as a stream of events.
 * scriptedReply() takes the prompt from promptOf(), tries the markers on its first line, then the
 * help and product scenarios, and otherwise echoes that line. No state is kept between requests: a
 * run of several turns finds its place by counting the tool results in the request.
 */
#include "model_script.h"

#include <charconv>
#include <sstream>

#include "help_scenario.h"
#include "model_messages.h"
#include "product_scenario.h"

namespace lumra::fakes {
namespace {

using nlohmann::json;

// The whole text has to be a number that fits an int: "12" gives 12, while "12x", an empty text or
// an overflow gives the fallback.
int numberOr(const std::string& text, int fallback) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::string textOf(const json& block) {
    if (block.is_string()) return block.get<std::string>();
    if (block.is_object() && block.value("type", "") == "text" && block.contains("text") && block["text"].is_string())
        return block["text"].get<std::string>();
    return {};
}

const char* errorType(int status) {
    switch (status) {
    case 400: return "invalid_request_error";
    case 401: return "authentication_error";
    case 403: return "permission_error";
    case 404: return "not_found_error";
    case 429: return "rate_limit_error";
    case 529: return "overloaded_error";
    default: return "api_error";
    }
}

ModelReply errorReply(int status) {
    return {status,
            {{"type", "error"},
             {"error", {{"type", errorType(status)}, {"message", "fake error " + std::to_string(status)}}}}};
}

std::string stepsText(int count) {
    std::string text;
    for (int step = 1; step <= count; ++step)
        text += "[LUMRA-STEP " + std::to_string(step) + "] working on step " + std::to_string(step) + "\n";
    return text + "FAKE_DONE: all steps finished.";
}

// The blank line ends the event. dump() without indentation escapes line breaks inside strings, so
// the data always fits its single line.
void sendEvent(std::string& out, const char* name, const json& data) {
    out += "event: ";
    out += name;
    out += "\ndata: ";
    out += data.dump();
    out += "\n\n";
}

}  // namespace

// Reads only the first user message, so the prompt stays the same when later turns add tool
// results. Of several text blocks the last non-empty one wins; a first user message without
// content gives an empty prompt.
std::string promptOf(const json& request) {
    const auto messages = request.find("messages");
    if (messages == request.end() || !messages->is_array()) return {};
    for (const auto& message : *messages) {
        if (!message.is_object() || message.value("role", "") != "user") continue;
        const auto content = message.find("content");
        if (content == message.end()) return {};
        if (content->is_string()) return content->get<std::string>();
        std::string last;
        if (content->is_array())
            for (const auto& block : *content)
                if (auto text = textOf(block); !text.empty()) last = std::move(text);
        return last;
    }
    return {};
}

ModelReply scriptedReply(const json& request) {
    const std::string prompt = promptOf(request);
    // Markers count only as the first word of the first line, and the argument ends at the next
    // white space, so a path with spaces would be cut short.
    std::istringstream words(prompt.substr(0, prompt.find('\n')));
    std::string marker, argument;
    words >> marker >> argument;

    if (marker == "FAKE_ERROR") {
        const int status = numberOr(argument, 500);
        // Only error statuses pass: 429 stays 429, while 200 or an unreadable argument becomes
        // 500.
        return errorReply(status < 400 || status > 599 ? 500 : status);
    }
    if (marker == "FAKE_WRITE") {
        // The first request carries no tool result and gets the write call; once the client sends
        // the result back, the run ends.
        if (toolResultCount(request) == 0) return {200, writeMessage(request, argument, "hello from fake\n")};
        return {200, textMessage(request, "FAKE_DONE: file written.")};
    }
    if (marker == "FAKE_LOOP") {
        // Never finishes by itself; each turn writes different content ("turn 1", "turn 2"),
        // unlike FAKE_STUCK, which repeats the identical call.
        const int turn = toolResultCount(request) + 1;
        return {200, writeMessage(request, argument, "turn " + std::to_string(turn) + "\n")};
    }
    if (marker == "FAKE_STUCK") {
        return {200, writeMessage(request, argument, "the same content\n")};
    }
    if (marker == "FAKE_NO_MODEL") {
        const auto model = request.find("model");
        if (model != request.end() && *model == argument)
            return {404, {{"type", "error"}, {"error", {{"type", "not_found_error"}, {"message", "model: " + argument}}}}};
        return {200, textMessage(request, "FAKE_OK: answered without " + argument)};
    }
    if (marker == "FAKE_STEPS") {
        // "FAKE_STEPS 3" gives three step lines and the closing line; zero or less gives the
        // closing line alone.
        return {200, textMessage(request, stepsText(numberOr(argument, 1)))};
    }
    // The order matters: a help heading wins over a product marker in the same prompt.
    if (auto help = helpReply(request, prompt)) return std::move(*help);
    if (prompt.find(kProductMarker) != std::string::npos) return productAnswer(request, prompt);
    return {200, textMessage(request, "FAKE_OK: " + prompt.substr(0, prompt.find('\n')))};
}

// Needs a complete message with content, stop reason and usage, so error bodies must not be passed
// in.
std::string asEventStream(const json& message) {
    std::string out;
    json start = message;
    // The opening event carries the envelope only; the blocks and the stop reason follow in their
    // own events.
    start["content"] = json::array();
    start["stop_reason"] = nullptr;
    sendEvent(out, "message_start", {{"type", "message_start"}, {"message", start}});
    int index = 0;
    for (const auto& block : message["content"]) {
        if (block["type"] == "tool_use") {
            json opening = block;
            // The block opens with an empty input, and the real one follows in a single delta as
            // JSON text inside a string, which the client has to parse.
            opening["input"] = json::object();
            sendEvent(out, "content_block_start", {{"type", "content_block_start"}, {"index", index}, {"content_block", opening}});
            sendEvent(out, "content_block_delta",
                      {{"type", "content_block_delta"},
                       {"index", index},
                       {"delta", {{"type", "input_json_delta"}, {"partial_json", block["input"].dump()}}}});
        } else {
            sendEvent(out, "content_block_start",
                      {{"type", "content_block_start"}, {"index", index}, {"content_block", {{"type", "text"}, {"text", ""}}}});
            sendEvent(out, "content_block_delta",
                      {{"type", "content_block_delta"},
                       {"index", index},
                       {"delta", {{"type", "text_delta"}, {"text", block["text"]}}}});
        }
        sendEvent(out, "content_block_stop", {{"type", "content_block_stop"}, {"index", index}});
        ++index;
    }
    sendEvent(out, "message_delta",
              {{"type", "message_delta"},
               {"delta", {{"stop_reason", message["stop_reason"]}, {"stop_sequence", nullptr}}},
               {"usage", {{"output_tokens", message["usage"]["output_tokens"]}}}});
    sendEvent(out, "message_stop", {{"type", "message_stop"}});
    return out;
}

}  // namespace lumra::fakes

/*
 * Builds the reply messages as JSON and reads the conversation's progress back out of a request.
 * textMessage() and toolMessage() both end in message(), which adds the shared envelope;
 * writeMessage() is a tool call with fixed wording. The only state is the id counter.
 */
#include "model_messages.h"

#include <atomic>

namespace lumra::fakes {
namespace {

using nlohmann::json;

// One counter serves all prefixes and is atomic because replies may be built on several threads. A
// first toolMessage() takes toolu_fake_1 for its block and then msg_fake_2 for the message.
std::string nextId(const char* prefix) {
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(++counter);
}

json usage() {
    return {{"input_tokens", 100},
            {"output_tokens", 20},
            {"cache_creation_input_tokens", 0},
            {"cache_read_input_tokens", 0}};
}

json message(const json& request, json content, const char* stopReason) {
    // A missing or non-string model falls back to "fake-model" instead of failing.
    const auto model = request.contains("model") && request["model"].is_string() ? request["model"] : json("fake-model");
    return {{"id", nextId("msg_fake_")}, {"type", "message"},         {"role", "assistant"},
            {"model", model},            {"content", std::move(content)}, {"stop_reason", stopReason},
            {"stop_sequence", nullptr},  {"usage", usage()}};
}

}  // namespace

json textMessage(const json& request, const std::string& text) {
    return message(request, json::array({{{"type", "text"}, {"text", text}}}), "end_turn");
}

json toolMessage(const json& request, const std::string& text, const std::string& tool, json input) {
    json blocks = json::array({{{"type", "text"}, {"text", text}},
                               {{"type", "tool_use"},
                                {"id", nextId("toolu_fake_")},
                                {"name", tool},
                                {"input", std::move(input)}}});
    return message(request, std::move(blocks), "tool_use");
}

json writeMessage(const json& request, const std::string& path, const std::string& content) {
    return toolMessage(request, "I'll write the file.", "Write", {{"file_path", path}, {"content", content}});
}

// Counts blocks, not messages: two results in one message count as 2. Plain string content is
// skipped, and a request without a messages array gives 0.
int toolResultCount(const json& request) {
    int count = 0;
    const auto messages = request.find("messages");
    if (messages == request.end() || !messages->is_array()) return 0;
    for (const auto& message : *messages) {
        if (!message.is_object() || !message.contains("content") || !message["content"].is_array()) continue;
        for (const auto& block : message["content"])
            if (block.is_object() && block.value("type", "") == "tool_result") ++count;
    }
    return count;
}

}  // namespace lumra::fakes

/*
 * Feeds requests to the scripted model and checks the replies it builds from markers in the
 * prompt. The prompt is first picked out of the messages, then its marker selects plain text, an
 * error, a tool call or numbered steps. The last test turns such a reply into an event stream and
 * reads the event names back.
 */
#include "model_script.h"

#include <gtest/gtest.h>

namespace lumra::test {
namespace {

using nlohmann::json;

// A request shaped the way the agent CLI sends them: system blocks as a list,
// a "system" turn among the messages, reminders before the prompt.
json request(const std::string& prompt, json extraMessages = json::array()) {
    // The lists are spelled out with json::array because nlohmann reads a brace list of
    // string-keyed pairs as an object.
    json messages = json::array(
        {{{"role", "system"}, {"content", "# Environment"}},
         {{"role", "user"},
          {"content", json::array({{{"type", "text"}, {"text", "<system-reminder>x</system-reminder>"}},
                                   {{"type", "text"}, {"text", prompt}, {"cache_control", {{"type", "ephemeral"}}}}})}}});
    // Later turns go behind the prompt, so the first user message stays the one that holds the
    // marker.
    for (auto& message : extraMessages) messages.push_back(message);
    return {{"model", "claude-sonnet-4-5"},
            {"system", json::array({{{"type", "text"}, {"text", "billing"}}})},
            {"messages", messages},
            {"stream", true},
            {"unknown_member", {{"a", 1}}}};
}

TEST(ModelScript, ThePromptIsTheLastTextOfTheFirstUserMessage) {
    EXPECT_EQ(fakes::promptOf(request("FAKE_ERROR 429")), "FAKE_ERROR 429");
    EXPECT_EQ(fakes::promptOf(json{{"messages", json::array({{{"role", "user"}, {"content", "plain"}}})}}), "plain");
    // A "messages" value that is no list gives an empty prompt instead of an exception.
    EXPECT_EQ(fakes::promptOf(json{{"messages", 3}}), "");
}

TEST(ModelScript, MarkersChooseTheAnswer) {
    // Only the first line of the prompt is echoed; "more" is dropped.
    const auto plain = fakes::scriptedReply(request("Say hello\nmore"));
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body["content"][0]["text"], "FAKE_OK: Say hello");
    EXPECT_EQ(plain.body["model"], "claude-sonnet-4-5");

    const auto error = fakes::scriptedReply(request("FAKE_ERROR 529"));
    EXPECT_EQ(error.status, 529);
    EXPECT_EQ(error.body["error"]["type"], "overloaded_error");
    // A marker without a readable number falls back to status 500.
    EXPECT_EQ(fakes::scriptedReply(request("FAKE_ERROR nonsense")).status, 500);

    const auto write = fakes::scriptedReply(request("FAKE_WRITE /tmp/x.txt"));
    EXPECT_EQ(write.body["stop_reason"], "tool_use");
    EXPECT_EQ(write.body["content"][1]["input"]["file_path"], "/tmp/x.txt");
    // Plays the next turn, in which the tool result has come back. FAKE_WRITE then finishes,
    // whereas FAKE_LOOP asks for the tool again although it sees the same result.
    const json afterTool = json::array({{{"role", "assistant"}, {"content", write.body["content"]}},
                                        {{"role", "user"},
                                         {"content", json::array({{{"type", "tool_result"},
                                                                   {"tool_use_id", "t"},
                                                                   {"content", "File created"}}})}}});
    const auto done = fakes::scriptedReply(request("FAKE_WRITE /tmp/x.txt", afterTool));
    EXPECT_EQ(done.body["content"][0]["text"], "FAKE_DONE: file written.");
    EXPECT_EQ(fakes::scriptedReply(request("FAKE_LOOP /tmp/x.txt", afterTool)).body["stop_reason"], "tool_use");

    const auto steps = fakes::scriptedReply(request("FAKE_STEPS 2"));
    EXPECT_EQ(steps.body["content"][0]["text"],
              "[LUMRA-STEP 1] working on step 1\n[LUMRA-STEP 2] working on step 2\nFAKE_DONE: all steps finished.");
}

TEST(ModelScript, TheEventStreamCarriesEveryBlockInOrder) {
    const auto write = fakes::scriptedReply(request("FAKE_WRITE /tmp/x.txt"));
    const std::string stream = fakes::asEventStream(write.body);
    std::vector<std::string> events;
    // The prefix "event: " has 7 characters, so the name starts at at + 7 and ends before the
    // newline. For "event: message_stop" at 0 the newline is at 19, which leaves 19 - 0 - 7 = 12
    // characters.
    for (std::size_t at = stream.find("event: "); at != std::string::npos; at = stream.find("event: ", at + 1))
        events.push_back(stream.substr(at + 7, stream.find('\n', at) - at - 7));
    const std::vector<std::string> expected{
        "message_start",       "content_block_start", "content_block_delta", "content_block_stop",
        "content_block_start", "content_block_delta", "content_block_stop",  "message_delta",
        "message_stop"};
    EXPECT_EQ(events, expected);
    // The tool input is JSON text inside a JSON string, hence the doubled escaping. "content"
    // precedes "file_path" because nlohmann::json sorts its keys.
    EXPECT_NE(stream.find(R"("partial_json":"{\"content\":\"hello from fake\\n\",\"file_path\":\"/tmp/x.txt\"}")"),
              std::string::npos);
}

}  // namespace
}  // namespace lumra::test

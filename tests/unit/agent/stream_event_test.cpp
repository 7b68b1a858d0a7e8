/*
 * Feeds lines of an agent's stream-json output to parseStreamLine and checks which payload
 * alternative each becomes, which members are read and what a refused line reports. Tests on
 * captured runs load a fixture through parseAll and pick events by position, so they assert the
 * event count before indexing; the others write their lines inline. Payloads are read through as,
 * which turns a wrong alternative into a test failure. Two outcomes are kept apart: a well-formed
 * record with odd members parses without them, while a line that isn't a JSON object with a text
 * type is an error.
 */
#include "app/agent/stream_event.h"

#include <gtest/gtest.h>

#include "common/utf8.h"
#include "stream_fixture.h"

namespace lumra::test {
namespace {

using namespace app;

// A line that fails to parse is reported but left out, so later events move down one place. The
// callers' ASSERT on events.size() then stops the test before a fixed index reads the wrong event.
std::vector<StreamEvent> parseAll(const std::string& fixture) {
    std::vector<StreamEvent> events;
    for (const auto& line : fixtureLines(fixture)) {
        auto event = parseStreamLine(line);
        EXPECT_TRUE(event.ok()) << (event.ok() ? "" : event.error());
        if (event.ok()) events.push_back(std::move(event).value());
    }
    return events;
}

// The check is an EXPECT, which doesn't end the test, so a reference is still needed when the
// alternative is wrong: a default-built T, shared by later calls for the same type. T must
// therefore be default constructible. On a match the reference points into `event`, so the event
// must outlive it.
template <class T>
const T& as(const StreamEvent& event) {
    const T* payload = std::get_if<T>(&event.payload);
    EXPECT_NE(payload, nullptr) << "payload alternative " << event.payload.index();
    static const T empty{};
    return payload ? *payload : empty;
}

TEST(StreamEvent, AWriteRunReadsAsInitTextToolUseToolResultTextResult) {
    const auto events = parseAll("write_stream.jsonl");
    // Has to be fatal: operator[] on a vector doesn't check its index, and the lines below read as
    // far as events[5].
    ASSERT_EQ(events.size(), 6u);

    const auto& init = as<SystemInit>(events[0]);
    EXPECT_EQ(init.model, "claude-sonnet-4-5");
    EXPECT_EQ(init.version, "2.1.347");
    EXPECT_FALSE(init.sessionId.empty());

    EXPECT_EQ(as<AssistantTurn>(events[1]).texts, std::vector<std::string>{"I'll create the file."});

    const auto& write = as<AssistantTurn>(events[2]);
    ASSERT_EQ(write.toolUses.size(), 1u);
    EXPECT_TRUE(write.texts.empty());
    EXPECT_EQ(write.toolUses[0].name, "Write");
    EXPECT_EQ(write.toolUses[0].input.content, "hello from fake\n");
    EXPECT_EQ(write.toolUses[0].input.filePath, "/scratch/cap-2.1.347/work/hello.txt");
    // The text and the tool use arrive as two records of one message; the shared messageId is what
    // lets a reader put them together.
    EXPECT_EQ(write.messageId, as<AssistantTurn>(events[1]).messageId);

    const auto& results = as<ToolResults>(events[3]).results;
    ASSERT_EQ(results.size(), 1u);
    // A tool result names its call by id, and this link, not the position in the stream, ties the
    // two.
    EXPECT_EQ(results[0].toolUseId, write.toolUses[0].id);
    EXPECT_TRUE(results[0].content.starts_with("File created successfully at: "));
    EXPECT_FALSE(results[0].isError);

    const auto& result = as<ResultRecord>(events[5]);
    EXPECT_EQ(result.subtype, "success");
    EXPECT_FALSE(result.isError);
    EXPECT_EQ(result.result, "FAKE_DONE: file written.");
    // The cost is optional. An absent one becomes -1, which fails against 0.0012 instead of
    // reading an empty optional.
    EXPECT_DOUBLE_EQ(result.totalCostUsd.value_or(-1), 0.0012);
    EXPECT_EQ(result.numTurns, 2);
    EXPECT_EQ(result.terminalReason, "completed");
    EXPECT_FALSE(result.apiErrorStatus.has_value());
}

// The denial adds one record to the six of the plain write run: tool use at 2, denial at 3, error
// result at 4, final result at 6. The closing record isn't an error, so a refused tool doesn't by
// itself mark the run as failed.
TEST(StreamEvent, ADeniedToolGivesAPermissionDeniedLineAndAnErrorToolResult) {
    const auto events = parseAll("write_denied.jsonl");
    ASSERT_EQ(events.size(), 7u);
    const auto& denied = as<PermissionDenied>(events[3]);
    EXPECT_EQ(denied.toolName, "Write");
    // at(0) throws if the turn holds no tool use, so this read needs no size assertion before it.
    EXPECT_EQ(denied.toolUseId, as<AssistantTurn>(events[2]).toolUses.at(0).id);
    EXPECT_TRUE(denied.message.starts_with("Claude requested permissions to write to "));
    const auto& results = as<ToolResults>(events[4]).results;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].isError);
    EXPECT_FALSE(as<ResultRecord>(events[6]).isError);
}

// The subtype alone can't tell whether a run worked: here it is "success" while isError is true
// and the status is 401. Code that decides on the outcome has to look at isError.
TEST(StreamEvent, AnApiFailureIsAnErrorResultDespiteItsSuccessSubtype) {
    const auto events = parseAll("err_401.jsonl");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(as<AssistantTurn>(events[1]).apiError);
    const auto& result = as<ResultRecord>(events[2]);
    EXPECT_EQ(result.subtype, "success");
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.apiErrorStatus, 401);
    EXPECT_EQ(result.terminalReason, "api_error");
    EXPECT_EQ(result.result, "Failed to authenticate. API Error: 401 fake error 401");
}

TEST(StreamEvent, RunningOutOfTurnsHasNoResultTextButAnErrorsList) {
    const auto events = parseAll("max_turns.jsonl");
    ASSERT_EQ(events.size(), 8u);
    const auto& result = as<ResultRecord>(events[7]);
    EXPECT_EQ(result.subtype, "error_max_turns");
    EXPECT_TRUE(result.isError);
    // The text is absent, not empty, so a reader has to check has_value() first and take the
    // reason from errors.
    EXPECT_FALSE(result.result.has_value());
    EXPECT_EQ(result.errors, std::vector<std::string>{"Reached maximum number of turns (2)"});
}

TEST(StreamEvent, AnApiRetryLineCarriesTheAttemptAndTheStatus) {
    const auto event = parseStreamLine(
        R"({"type":"system","subtype":"api_retry","attempt":1,"max_retries":3,"retry_delay_ms":570,)"
        R"("error_status":529,"error":"overloaded","session_id":"s","uuid":"u"})");
    ASSERT_TRUE(event.ok());
    // A system record is sorted by its subtype: "api_retry" gives ApiRetry here, while "status" in
    // the next test ends up as OtherRecord.
    const auto& retry = as<ApiRetry>(event.value());
    EXPECT_EQ(retry.attempt, 1);
    EXPECT_EQ(retry.maxRetries, 3);
    EXPECT_EQ(retry.retryDelayMs, 570);
    EXPECT_EQ(retry.errorStatus, 529);
    EXPECT_EQ(retry.error, "overloaded");
}

TEST(StreamEvent, UnknownRecordsAndMembersOfTheWrongKindAreToleratedWithoutError) {
    struct Case {
        const char* name;
        const char* line;
        std::string type;
    };
    // Each line is valid JSON with a text type, so it parses and the type is kept. "system" and
    // "user" are known types; it is the subtype "status" and the plain text content "hi" that
    // leave those two as OtherRecord.
    const std::vector<Case> cases{
        {"status line", R"({"type":"system","subtype":"status","status":"requesting"})", "system"},
        {"partial message", R"({"type":"stream_event","event":{"type":"content_block_delta"}})", "stream_event"},
        {"user text", R"({"type":"user","message":{"role":"user","content":"hi"}})", "user"},
        {"future type", R"({"type":"rate_limit","whatever":[1,2]})", "rate_limit"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto event = parseStreamLine(each.line);
        ASSERT_TRUE(event.ok());
        EXPECT_EQ(as<OtherRecord>(event.value()).type, each.type);
    }

    // Content blocks are judged one by one. The tool_use named 7 stays, with an empty name and a
    // default input; the null text, the image block and the bare string "loose" add nothing;
    // "kept", which comes after them, is still read. The text "yes" doesn't count as true for
    // apiError.
    const auto odd = parseStreamLine(
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":7},{"type":"text","text":null},)"
        R"({"type":"image"},"loose",{"type":"text","text":"kept"}]},"is_api_error_message":"yes"})");
    ASSERT_TRUE(odd.ok());
    const auto& turn = as<AssistantTurn>(odd.value());
    ASSERT_EQ(turn.toolUses.size(), 1u);
    EXPECT_EQ(turn.toolUses[0].name, "");
    EXPECT_EQ(turn.toolUses[0].input, ToolInput{});
    EXPECT_EQ(turn.texts, std::vector<std::string>{"kept"});
    EXPECT_FALSE(turn.apiError);

    // Nothing is converted between kinds: "true" is no boolean and "0.5" is no number. 1e300 is a
    // number but far beyond the range of a built-in integer, so numTurns stays absent instead of
    // holding an overflowed value.
    const auto result = parseStreamLine(
        R"({"type":"result","subtype":5,"is_error":"true","total_cost_usd":"0.5","num_turns":1e300,"result":["x"]})");
    ASSERT_TRUE(result.ok());
    const auto& record = as<ResultRecord>(result.value());
    EXPECT_FALSE(record.subtype.has_value());
    EXPECT_FALSE(record.isError);
    EXPECT_FALSE(record.totalCostUsd.has_value());
    EXPECT_FALSE(record.numTurns.has_value());
    EXPECT_FALSE(record.result.has_value());
}

TEST(StreamEvent, MalformedLinesGiveAnErrorThatQuotesTheLine) {
    struct Case {
        const char* name;
        std::string line;
        std::string expectedStart;
    };
    // Syntax is judged before shape: "[1,2" is reported as not JSON though it is no object either,
    // while 42 and the closed array fail as non-objects. Text after the record counts as bad
    // syntax, so two records on one line are refused whole instead of yielding the first. The two
    // deep cases differ as well: 100000 open brackets in the member x end as bad syntax, while
    // 1000 closed levels inside edits are valid JSON and are refused for their depth.
    const std::vector<Case> cases{
        {"empty", "", "The agent's output line is not JSON: "},
        {"plain text", "Error: When using --print, --output-format=stream-json requires --verbose",
         "The agent's output line is not JSON: Error: When using --print"},
        {"cut off", R"({"type":"result","subtype":"succ)", "The agent's output line is not JSON: {\"type\""},
        {"two records", R"({"type":"system"}{"type":"result"})", "The agent's output line is not JSON: "},
        {"array", R"([{"type":"result"}])", "The agent's output line is not a JSON object: "},
        {"number", "42", "The agent's output line is not a JSON object: 42"},
        {"no type", R"({"subtype":"init"})", "The agent's output record has no type: "},
        {"type not text", R"({"type":3})", "The agent's output record has no type: "},
        {"unclosed object", R"({"type":"system","subtype":"init")", "The agent's output line is not JSON: "},
        {"extra brace", R"({"type":"system"}})", "The agent's output line is not JSON: "},
        {"trailing text", R"({"type":"system"} and more)", "The agent's output line is not JSON: "},
        {"cut-off list", "[1,2", "The agent's output line is not JSON: "},
        {"bad escape in a read member", R"({"type":"result","result":"\q"})", "The agent's output line is not JSON: "},
        {"malformed literal in a read member", R"({"type":"result","is_error":tru})",
         "The agent's output line is not JSON: "},
        {"invalid UTF-8", "{\"type\":\"result\",\"result\":\"\xff\"}", "The agent's output line is not JSON: "},
        {"deeply nested, unclosed", R"({"type":"system","x":)" + std::string(100000, '['),
         "The agent's output line is not JSON: "},
        {"deeply nested edits", assistant(tool("MultiEdit", R"({"edits":)" + std::string(1000, '[') +
                                                                std::string(1000, ']') + "}")),
         "The agent's output line is nested too deeply: "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto event = parseStreamLine(each.line);
        // A case that parses ends the whole test here, leaving the later cases unrun; SCOPED_TRACE
        // puts its name in the failure.
        ASSERT_FALSE(event.ok());
        EXPECT_TRUE(event.error().starts_with(each.expectedStart)) << event.error();
    }
}

TEST(StreamEvent, ABadLineIsQuotedShortAndAsValidText) {
    const std::string line = std::string(79, 'x') + "çççççççç";
    const auto event = parseStreamLine(line);
    ASSERT_FALSE(event.ok());
    EXPECT_LT(event.error().size(), 140u);
    // This is the check that proves the cut: the 37-byte opening plus the uncut 95 bytes would
    // make 132, which is under the limit of 140 already.
    EXPECT_TRUE(event.error().ends_with("…"));
    EXPECT_TRUE(isValidUtf8(event.error()));

    // The bytes ff and fe never occur in UTF-8, so a short line can't be copied into the message
    // as it stands either.
    const auto shortLine = parseStreamLine("oops \xff\xfe");
    ASSERT_FALSE(shortLine.ok());
    EXPECT_TRUE(isValidUtf8(shortLine.error())) << shortLine.error();
}

TEST(StreamEvent, MembersAreFoundInAnyOrder) {
    // With the type last, the kind of record isn't known while the other members go by, so nothing
    // may depend on the type coming first. The assistant line below repeats this at each level:
    // message before type, and text or input before the block's own type.
    const auto result = parseStreamLine(R"({"result":"done","num_turns":3,"subtype":"success","type":"result"})");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(as<ResultRecord>(result.value()).result, "done");
    EXPECT_EQ(as<ResultRecord>(result.value()).numTurns, 3);

    const auto turn = parseStreamLine(
        R"({"message":{"content":[{"text":"first","type":"text"},)"
        R"({"input":{"command":"ls"},"name":"Bash","id":"t1","type":"tool_use"}],"id":"m1"},"type":"assistant"})");
    ASSERT_TRUE(turn.ok());
    const auto& assistantTurn = as<AssistantTurn>(turn.value());
    EXPECT_EQ(assistantTurn.messageId, "m1");
    EXPECT_EQ(assistantTurn.texts, std::vector<std::string>{"first"});
    ASSERT_EQ(assistantTurn.toolUses.size(), 1u);
    EXPECT_EQ(assistantTurn.toolUses[0].id, "t1");
    EXPECT_EQ(assistantTurn.toolUses[0].name, "Bash");
    EXPECT_EQ(assistantTurn.toolUses[0].input.command, "ls");
}

TEST(StreamEvent, ToolInputKeepsTheMembersTheEngineReads) {
    // Two tool_use blocks share one record. The first fills the text members and adds an edits
    // member that is no list and an unknown extra; the second has the wrong kind of value for
    // file_path and content.
    const auto event = parseStreamLine(assistant(
        tool("Edit", R"({"file_path":"/w/a.ts","path":"/w/b.ts","notebook_path":"/w/c.ipynb","command":"ls",)"
                     R"("content":"body","old_string":"x","new_string":"y","edits":{"not":"a list"},"extra":[1]})") +
        "," + tool("Write", R"({"file_path":7,"content":{"lines":[]},"edits":[]})")));
    ASSERT_TRUE(event.ok());
    const auto& tools = as<AssistantTurn>(event.value()).toolUses;
    ASSERT_EQ(tools.size(), 2u);
    // Comparing whole ToolInput values also covers the members left at their defaults: editsJson
    // isn't set here, so an edits object must leave no trace.
    ToolInput full;
    full.filePath = "/w/a.ts";
    full.path = "/w/b.ts";
    full.notebookPath = "/w/c.ipynb";
    full.command = "ls";
    full.content = "body";
    full.oldString = "x";
    full.newString = "y";
    EXPECT_EQ(tools[0].input, full);
    ToolInput odd;
    // The number and the object are ignored, but an empty list is still a list and is kept as
    // "[]".
    odd.editsJson = "[]";
    EXPECT_EQ(tools[1].input, odd);
}

// Loop fingerprints hash the edits list as JavaScript code writes it back;
// the expected texts come from JSON.stringify(JSON.parse(list)).
TEST(StreamEvent, AListOfEditsIsWrittenBackAsJavaScriptWritesIt) {
    // Each pair is the list as sent and as written back. Numbers pass through a double, so
    // 123456789012345678901 comes back as 123456789012345680000. A repeated key keeps its first
    // place and its last value: a, b, a with 1, 2, 3 gives a:3, b:2. Keys that are array indexes,
    // up to 4294967294, move to the front in ascending order; "01" and "4294967295" aren't indexes
    // and stay in the order they came.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"([{"new_string":"b","old_string":"a","replace_all":false}])",
         R"([{"new_string":"b","old_string":"a","replace_all":false}])"},
        {R"([ {"old_string" : "x\/y\u00e7\ud83d\ude80", "new_string": "tab\there\u001f\u2028\"q\"\\"} ])",
         "[{\"old_string\":\"x/yç🚀\",\"new_string\":\"tab\\there\\u001f\u2028\\\"q\\\"\\\\\"}]"},
        {"[1.0, -0, 1e21, 1e-7, 0.000001, 123456789012345678901, 0.1, 1.5e300, 5e-324, 100, 2.5E+3, -1.25e-10]",
         "[1,0,1e+21,1e-7,0.000001,123456789012345680000,0.1,1.5e+300,5e-324,100,2500,-1.25e-10]"},
        {R"([{"a":1,"b":2,"a":3}])", R"([{"a":3,"b":2}])"},
        {R"([{"b":1,"2":2,"1":3,"01":4,"4294967295":5,"4294967294":6}])",
         R"([{"1":3,"2":2,"4294967294":6,"b":1,"01":4,"4294967295":5}])"},
        {R"([[], {}, [null, true, false, [{"x":[]}]]])", R"([[],{},[null,true,false,[{"x":[]}]]])"},
    };
    for (const auto& [edits, written] : cases) {
        SCOPED_TRACE(edits);
        // The list is spliced in as raw text, so its spacing, escapes and number forms reach the
        // parser exactly as the case spells them.
        const auto event = parseStreamLine(assistant(tool("MultiEdit", R"({"file_path":"/w/a.ts","edits":)" + edits + "}")));
        ASSERT_TRUE(event.ok()) << event.error();
        const auto& tools = as<AssistantTurn>(event.value()).toolUses;
        ASSERT_EQ(tools.size(), 1u);
        EXPECT_EQ(tools[0].input.editsJson, written);
    }
}

TEST(StreamEvent, AHugeLineIsReadWholeAndLinesAfterItStillParse) {
    // 3 << 20 is 3145728 bytes, and the comparison below covers the full text, so a shortened
    // result would fail.
    const std::string output(3 << 20, 'o');
    const auto huge = parseStreamLine(
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t","content":")" + output +
        R"("}]}})");
    ASSERT_TRUE(huge.ok());
    const auto& results = as<ToolResults>(huge.value()).results;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].content, output);

    // Checks that the huge line leaves nothing behind that changes how the next call reads its
    // line.
    const auto next = parseStreamLine(R"({"type":"result","result":"after"})");
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(as<ResultRecord>(next.value()).result, "after");
}

}  // namespace
}  // namespace lumra::test

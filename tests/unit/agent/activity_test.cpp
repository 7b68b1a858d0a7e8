/*
 * Checks how one record of the agent's stream is turned into the activity shown to the user, or
 * into none. Each JSON line is parsed and handed to activityOf, which looks at the record's type
 * and, for assistant messages, at its content blocks in order. One test goes through single
 * records, one replays a captured stream, and the last pins the names and text keys of the
 * activities.
 */
#include "app/agent/activity.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace lumra::test {
namespace {

using namespace app;

// The command is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
std::string bash(const std::string& command) { return tool("Bash", R"({"command":")" + command + R"("})"); }

const std::string kText = R"({"type":"text","text":"Let me look."})";

TEST(Activity, EachRecordShowsItsActivity) {
    struct Case {
        std::string line;
        std::optional<ActivityKey> key;
    };
    // Shell commands are matched by whole words and by case: "npm index" is no "npm i", "npm run
    // testing" is no test, and "NPM INSTALL" falls through to Run. When a command both installs
    // and tests, as in "npm ci && npm test", installing wins. With several blocks the first that
    // yields an activity decides, so text followed by Read and Bash is Read only because text
    // ranks below a tool; text alone gives Plan.
    const std::vector<Case> cases{
        {R"({"type":"system","subtype":"init","session_id":"s"})", ActivityKey::Start},
        {R"({"type":"system","subtype":"api_retry","attempt":1})", ActivityKey::Start},
        {R"({"type":"system","subtype":"compact_boundary"})", ActivityKey::Start},
        {R"({"type":"result","subtype":"success","result":"done"})", std::nullopt},
        {R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t","content":"ok"}]}})",
         std::nullopt},
        {R"({"type":"stream_event","event":{}})", std::nullopt},
        {assistant(kText), ActivityKey::Plan},
        {assistant(R"({"type":"text"})"), ActivityKey::Plan},
        {assistant(""), std::nullopt},
        {assistant(R"({"type":"thinking","thinking":"hm"})"), std::nullopt},
        {assistant(bash("npm install")), ActivityKey::Deps},
        {assistant(bash("pnpm i react")), ActivityKey::Deps},
        {assistant(bash("npm ci && npm test")), ActivityKey::Deps},
        {assistant(bash("npm index")), ActivityKey::Run},
        {assistant(bash("npm test")), ActivityKey::Test},
        {assistant(bash("npx vitest run")), ActivityKey::Test},
        {assistant(bash("npx jest --ci")), ActivityKey::Test},
        {assistant(bash("npm run testing")), ActivityKey::Run},
        {assistant(bash("npm run build")), ActivityKey::Run},
        {assistant(bash("NPM INSTALL")), ActivityKey::Run},
        {assistant(tool("Bash", "{}")), ActivityKey::Run},
        {assistant(tool("Write", R"({"file_path":"a"})")), ActivityKey::Write},
        {assistant(tool("Edit", "{}")), ActivityKey::Write},
        {assistant(tool("MultiEdit", "{}")), ActivityKey::Write},
        {assistant(tool("Read", "{}")), ActivityKey::Read},
        {assistant(tool("Glob", "{}")), ActivityKey::Read},
        {assistant(tool("Grep", "{}")), ActivityKey::Read},
        {assistant(tool("LS", "{}")), ActivityKey::Read},
        // Unknown tools are passed over for the next block that says more.
        {assistant(tool("TodoWrite", "{}")), std::nullopt},
        {assistant(tool("TodoWrite", "{}") + "," + kText), ActivityKey::Plan},
        {assistant(kText + "," + tool("WebSearch", "{}") + "," + tool("Read", "{}") + "," + bash("ls")),
         ActivityKey::Read},
    };
    for (const auto& each : cases) {
        // The trace names the record, since the comparison below would otherwise show just two
        // keys.
        SCOPED_TRACE(each.line);
        EXPECT_EQ(activityOf(parsed(each.line)), each.key);
    }
}

// Lines without an activity stay in the list as empty entries, so the test also pins which record
// of the capture produced which key.
TEST(Activity, CapturedStreamsStartPlanAndWrite) {
    std::vector<std::optional<ActivityKey>> keys;
    for (const auto& line : fixtureLines("write_stream.jsonl")) keys.push_back(activityOf(parsed(line)));
    const std::vector<std::optional<ActivityKey>> expected{
        ActivityKey::Start, ActivityKey::Plan, ActivityKey::Write, std::nullopt, ActivityKey::Plan, std::nullopt};
    EXPECT_EQ(keys, expected);
}

TEST(Activity, KeysNameTheirTexts) {
    EXPECT_EQ(enumName(ActivityKey::Start), "start");
    EXPECT_EQ(enumName(ActivityKey::Review), "review");
    EXPECT_EQ(activityTextKey(ActivityKey::Deps), "build.activity.deps");
    EXPECT_EQ(activityTextKey(ActivityKey::Provision), "build.activity.provision");
}

}  // namespace
}  // namespace lumra::test

#include "app/agent/loop_detector.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "stream_fixture.h"

namespace lumra::test {
namespace {

using namespace app;
using nlohmann::json;

// Expected values come from a JavaScript engine running
// h = ((h << 5) + h + s.charCodeAt(i)) | 0 from 5381.
TEST(LoopDetector, HashMatchesJavaScriptInt32Arithmetic) {
    const std::vector<std::pair<std::string, std::int32_t>> cases{
        {"", 5381},
        {"a", 177670},
        {"src/App.tsx", -1513439350},
        {"ığüşöçİĞÜŞÖÇ", 896505874},
        {"Merhaba dünya 🚀", 1089540218},
        {"😀", 7743522},
        {std::string(1000, 'x'), -1724817723},
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(djb2Utf16(text), hash) << text.substr(0, 40);
}

json writeTool(const std::string& name, json input) {
    return {{"type", "tool_use"}, {"id", "t"}, {"name", name}, {"input", std::move(input)}};
}

StreamEvent assistantWith(std::vector<json> blocks) {
    const json record{{"type", "assistant"}, {"message", {{"id", "m"}, {"content", std::move(blocks)}}}};
    auto event = parseStreamLine(record.dump());
    EXPECT_TRUE(event.ok());
    return std::move(event).value();
}

StreamEvent writeEvent(const std::string& path, const std::string& content) {
    return assistantWith({writeTool("Write", {{"file_path", path}, {"content", content}})});
}

// `total` writes to distinct files, of which the first `repeats` are the same
// write of the same content.
LoopDetector detectorAfter(int total, int repeats) {
    LoopDetector detector;
    for (int i = 0; i < total; ++i)
        detector.feed(i < repeats ? writeEvent("/w/src/App.tsx", "same")
                                  : writeEvent("/w/src/f" + std::to_string(i) + ".ts", "x"));
    return detector;
}

TEST(LoopDetector, ReportsOnlyManyWritesWithOneRepeatedOften) {
    const auto appFp = [] {
        LoopDetector one;
        for (int i = 0; i < 24; ++i) one.feed(writeEvent("/w/src/App.tsx", "same"));
        return one.loop()->fp;
    }();
    EXPECT_EQ(appFp, 550726732);  // computed by a JavaScript engine
    struct Case {
        int total;
        int repeats;
        std::optional<int> reported;
    };
    const std::vector<Case> cases{
        {30, 6, 6}, {20, 6, std::nullopt}, {23, 23, std::nullopt}, {24, 5, 5},
        {24, 4, std::nullopt}, {40, 1, std::nullopt}, {24, 24, 24},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.total) + " writes, " + std::to_string(each.repeats) + " repeats");
        const auto detector = detectorAfter(each.total, each.repeats);
        EXPECT_EQ(detector.writeCount(), each.total);
        const auto loop = detector.loop();
        ASSERT_EQ(loop.has_value(), each.reported.has_value());
        if (!loop) continue;
        EXPECT_EQ(loop->reason, "loop");
        EXPECT_EQ(loop->repeatCount, *each.reported);
        EXPECT_EQ(loop->fp, appFp);
    }
}

TEST(LoopDetector, SamePathWithOtherContentIsAnotherWrite) {
    LoopDetector detector;
    for (int i = 0; i < 30; ++i) detector.feed(writeEvent("/w/src/App.tsx", "version " + std::to_string(i % 10)));
    EXPECT_EQ(detector.writeCount(), 30);
    EXPECT_EQ(detector.loop(), std::nullopt);
}

TEST(LoopDetector, OfEquallyRepeatedWritesTheFirstSeenIsReported) {
    LoopDetector detector;
    detector.feed(writeEvent("/w/b.ts", "b"));
    for (int i = 0; i < 6; ++i) detector.feed(writeEvent("/w/a.ts", "a"));
    for (int i = 0; i < 5; ++i) detector.feed(writeEvent("/w/b.ts", "b"));
    for (int i = 0; i < 12; ++i) detector.feed(writeEvent("/w/c" + std::to_string(i), "c"));
    const auto loop = detector.loop();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->repeatCount, 6);
    EXPECT_EQ(loop->fp, -1691750250);
}

TEST(LoopDetector, FingerprintsEditsByTheirChange) {
    LoopDetector detector;
    const json oneEdit{{"file_path", "/w/a.ts"}, {"old_string", "old"}, {"new_string", "new"}};
    const json samePathOtherField{{"path", "/w/a.ts"}, {"old_string", "old"}, {"new_string", "new"}};
    const json multi{{"file_path", "/w/a.ts"}, {"edits", json::array({{{"old_string", "o"}, {"new_string", "n"}}})}};
    for (int i = 0; i < 24; ++i) {
        // The same edit once through Edit, once through MultiEdit naming the
        // file as "path", and unrelated tools that are not writes at all.
        detector.feed(assistantWith({writeTool(i % 2 ? "Edit" : "MultiEdit", i % 2 ? oneEdit : samePathOtherField),
                                     writeTool("Read", oneEdit), writeTool("Bash", {{"command", "ls"}})}));
    }
    detector.feed(assistantWith({writeTool("MultiEdit", multi)}));
    EXPECT_EQ(detector.writeCount(), 25);
    const auto loop = detector.loop();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->repeatCount, 24);
    // Path and old_string, a NUL and new_string, by a JavaScript engine.
    EXPECT_EQ(loop->fp, 39241630);
}

// The agent's member order and spacing are its own; the list is hashed as a
// JavaScript engine writes it back, so the value below comes from one.
TEST(LoopDetector, FingerprintsAListOfEditsAsJavaScriptWritesIt) {
    LoopDetector detector;
    const auto line = assistant(tool(
        "MultiEdit", R"({"file_path":"/w/src/a.ts","edits":[ {"old_string": "a", "new_string": "b", "replace_all": true} ]})"));
    for (int i = 0; i < 24; ++i) detector.feed(parsed(line));
    const auto loop = detector.loop();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->fp, -1978526988);
}

TEST(LoopDetector, RecordsOtherThanAssistantTurnsAreNotWrites) {
    LoopDetector detector;
    for (const auto& name : {"write_stream.jsonl", "max_turns.jsonl", "write_denied.jsonl"})
        for (const auto& line : fixtureLines(name)) detector.feed(parseStreamLine(line).value());
    EXPECT_EQ(detector.writeCount(), 4);
}

TEST(LoopDetector, OutOfTurnsWithALoopIsAStuckRun) {
    ResultRecord maxTurns;
    maxTurns.subtype = "error_max_turns";
    maxTurns.isError = true;
    maxTurns.result = "partial answer";
    maxTurns.totalCostUsd = 1.25;

    const auto stuck = stuckLoopRunOf(maxTurns, detectorAfter(30, 6));
    ASSERT_TRUE(stuck);
    EXPECT_FALSE(stuck->ok);
    EXPECT_EQ(stuck->error, "claude-stuck-loop");
    EXPECT_EQ(stuck->text, "");
    EXPECT_DOUBLE_EQ(stuck->costUsd, 1.25);

    EXPECT_EQ(stuckLoopRunOf(maxTurns, detectorAfter(20, 6)), std::nullopt);
    EXPECT_EQ(runResultOf(maxTurns).error, "claude-max-turns");

    ResultRecord otherError = maxTurns;
    otherError.subtype = "error_during_execution";
    EXPECT_EQ(stuckLoopRunOf(otherError, detectorAfter(30, 6)), std::nullopt);
}

}  // namespace
}  // namespace lumra::test

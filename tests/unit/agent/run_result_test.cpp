#include "app/agent/run_result.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace lumra::test {
namespace {

using namespace app;

ResultRecord record(std::optional<std::string> subtype, bool isError, std::optional<std::string> result) {
    ResultRecord out;
    out.subtype = std::move(subtype);
    out.isError = isError;
    out.result = std::move(result);
    return out;
}

TEST(RunResult, CapturedRunsReadAsSuccessOrFailure) {
    struct Case {
        const char* fixture;
        bool ok;
        std::string text;
        double costUsd;
        std::optional<int> numTurns;
        std::string error;
    };
    const std::vector<Case> cases{
        {"text_stream.jsonl", true, "FAKE_OK: Say hello", 0.0008, 1, ""},
        {"write_stream.jsonl", true, "FAKE_DONE: file written.", 0.0012, 2, ""},
        // A denied tool is not a failure of the run.
        {"write_denied.jsonl", true, "FAKE_DONE: file written.", 0.0016, 2, ""},
        {"err_401.jsonl", false, "Failed to authenticate. API Error: 401 fake error 401", 0.0, std::nullopt,
         "Failed to authenticate. API Error: 401 fake error 401"},
        {"max_turns.jsonl", false, "", 0.0016, std::nullopt, "claude-max-turns"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.fixture);
        const auto found = findResultRecord(fixtureLines(each.fixture));
        ASSERT_TRUE(found.has_value());
        const RunResult run = runResultOf(*found);
        EXPECT_EQ(run.ok, each.ok);
        EXPECT_EQ(run.text, each.text);
        EXPECT_DOUBLE_EQ(run.costUsd, each.costUsd);
        EXPECT_EQ(run.numTurns, each.numTurns);
        EXPECT_EQ(run.error, each.error);
    }
}

TEST(RunResult, EitherTheErrorFlagOrASubtypeOtherThanSuccessMakesAFailure) {
    struct Case {
        const char* name;
        ResultRecord outcome;
        bool ok;
        std::string error;
    };
    const std::vector<Case> cases{
        {"flag with success subtype", record("success", true, "API Error: 529 overloaded"), false, "API Error: 529 overloaded"},
        {"other subtype without flag", record("error_during_execution", false, "interrupted"), false, "interrupted"},
        {"failure without text", record("error_during_execution", true, std::nullopt), false, "claude-run-error"},
        {"failure with empty text", record("success", true, ""), false, "claude-run-error"},
        {"no subtype, no flag", record(std::nullopt, false, "done"), true, ""},
        {"no subtype, flag", record(std::nullopt, true, "broken"), false, "broken"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const RunResult run = runResultOf(each.outcome);
        EXPECT_EQ(run.ok, each.ok);
        EXPECT_EQ(run.error, each.error);
    }
}

TEST(RunResult, AFailureKeepsTextAndCostButNotTurnsAndCutsItsErrorTo800Characters) {
    ResultRecord failed = record("success", true, std::string(900, 'e') + "ş");
    failed.totalCostUsd = 0.25;
    failed.numTurns = 3;
    RunResult run = runResultOf(failed);
    EXPECT_EQ(run.error, std::string(800, 'e'));
    EXPECT_EQ(run.text, *failed.result);
    EXPECT_DOUBLE_EQ(run.costUsd, 0.25);
    EXPECT_FALSE(run.numTurns.has_value());

    failed.result = std::string(799, 'e') + "şğ";
    EXPECT_EQ(runResultOf(failed).error, std::string(799, 'e') + "ş");
}

TEST(RunResult, AMissingCostCountsAsNothing) {
    const RunResult run = runResultOf(record("success", false, "ok"));
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.costUsd, 0.0);
}

TEST(RunResult, TheLastResultRecordIsFoundPastTrailingNoise) {
    const std::vector<std::string> lines{
        R"({"type":"result","subtype":"success","result":"first"})",
        R"({"type":"system","subtype":"init"})",
        R"({"type":"result","subtype":"success","result":"last"})",
        "not json at all",
        R"({"type":"assistant","message":{"content":[]}})",
        "{\"type\":\"result\",\"subtype\":\"succ",
    };
    const auto last = findResultRecord(lines);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->result, "last");

    EXPECT_FALSE(findResultRecord({}).has_value());
    EXPECT_FALSE(findResultRecord({"Error: killed", R"({"type":"system","subtype":"init"})"}).has_value());
}

}  // namespace
}  // namespace lumra::test

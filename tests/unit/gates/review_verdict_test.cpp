#include "app/build/gates/review_verdict.h"

#include <gtest/gtest.h>

namespace lumra::test {
namespace {

using app::ReviewResult;

app::RunResult answered(std::string text) {
    app::RunResult run;
    run.ok = true;
    run.text = std::move(text);
    return run;
}

TEST(ReviewVerdict, TheLastObjectWithAVerdictDecides) {
    struct Case {
        const char* name;
        std::string answer;
        ReviewResult result;
        std::optional<double> count;
    };
    const std::string longText(400, 'a');
    const std::vector<Case> cases{
        {"clean", R"({"verdict":"clean","summary":"Fine.","count":0})", {"clean", "Fine.", "none"}, 0},
        {"prose around the object, no severity",
         R"(Looks fine {"verdict":"issues","summary":"x"})", {"issues", "x", "high"}, std::nullopt},
        {"severity is read in any case", R"({"verdict":"issues","severity":"CRITICAL","summary":"s","count":3})",
         {"issues", "s", "critical"}, 3},
        {"low", R"({"verdict":"issues","severity":"low","summary":"contrast"})", {"issues", "contrast", "low"}, {}},
        {"an unknown severity is high", R"({"verdict":"issues","severity":"medium"})", {"issues", "", "high"}, {}},
        {"a severity beside clean is ignored", R"({"verdict":"clean","severity":"critical"})",
         {"clean", "", "none"}, {}},
        {"another verdict is unknown", R"({"verdict":"maybe","summary":"?"})", {"unknown", "?", "high"}, {}},
        {"the last object wins",
         R"(Draft {"verdict":"clean"} final {"verdict":"issues","severity":"low","summary":"b"})",
         {"issues", "b", "low"}, {}},
        {"objects without a verdict are passed over",
         R"({"verdict":"clean","summary":"ok"} then {"note":"not a verdict"})", {"clean", "ok", "none"}, {}},
        {"non-text summary and count are dropped", R"({"verdict":"issues","summary":5,"count":"2"})",
         {"issues", "", "high"}, {}},
        {"nested braces are not one object: only the inner one is read",
         R"({"verdict":"issues","details":{"verdict":"clean"}})", {"clean", "", "none"}, {}},
        {"no JSON at all", "The code looks fine to me.", {"unknown", "The code looks fine to me.", "none"}, {}},
        {"a long answer is cut to 300 characters", longText, {"unknown", std::string(300, 'a'), "none"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = app::parseReviewVerdict(answered(c.answer));
        EXPECT_EQ(report.result, c.result);
        EXPECT_EQ(report.count, c.count);
    }
}

TEST(ReviewVerdict, AFailedRunIsUnknownWithoutSeverity) {
    app::RunResult run;
    run.text = R"({"verdict":"clean"})";
    run.error = "claude-max-turns";
    EXPECT_EQ(app::parseReviewVerdict(run), (app::ReviewReport{{"unknown", "", std::nullopt}, std::nullopt}));
}

}  // namespace
}  // namespace lumra::test

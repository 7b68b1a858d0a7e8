/*
 * Pins how the free text of a review run becomes a verdict, a severity, a summary and an optional
 * count. A table feeds answers of successful runs through the parser and compares the whole
 * report, from well-formed JSON to plain prose. A separate test covers a run that failed, where
 * the text must not be used.
 */
#include "app/pipeline/gates/review_verdict.h"

#include <gtest/gtest.h>

namespace lumra::test {
namespace {

using Verdict = app::ReviewVerdict;
using Severity = app::ReviewSeverity;

using app::ReviewResult;

// Builds a successful run; fields other than the flag and the text keep their defaults.
app::RunResult answered(std::string text) {
    app::RunResult run;
    run.ok = true;
    run.text = std::move(text);
    return run;
}

// Severity depends on what was found: "issues" without a known severity counts as High, "clean"
// has None whatever stands beside it, and an object with another verdict is Unknown but High.
// Without any object the verdict is Unknown with None, and the answer text itself serves as the
// summary.
TEST(ReviewVerdict, TheLastObjectWithAVerdictDecides) {
    struct Case {
        const char* name;
        std::string answer;
        ReviewResult result;
        std::optional<double> count;
    };
    // 100 characters over the limit of 300, so the last row shows the cut.
    const std::string longText(400, 'a');
    const std::vector<Case> cases{
        {"clean", R"({"verdict":"clean","summary":"Fine.","count":0})", {Verdict::Clean, "Fine.", Severity::None}, 0},
        {"prose around the object, no severity",
         R"(Looks fine {"verdict":"issues","summary":"x"})", {Verdict::Issues, "x", Severity::High}, std::nullopt},
        {"severity is read in any case", R"({"verdict":"issues","severity":"CRITICAL","summary":"s","count":3})",
         {Verdict::Issues, "s", Severity::Critical}, 3},
        {"low", R"({"verdict":"issues","severity":"low","summary":"contrast"})", {Verdict::Issues, "contrast", Severity::Low}, {}},
        {"an unknown severity is high", R"({"verdict":"issues","severity":"medium"})", {Verdict::Issues, "", Severity::High}, {}},
        {"a severity beside clean is ignored", R"({"verdict":"clean","severity":"critical"})",
         {Verdict::Clean, "", Severity::None}, {}},
        {"another verdict is unknown", R"({"verdict":"maybe","summary":"?"})", {Verdict::Unknown, "?", Severity::High}, {}},
        {"the last object wins",
         R"(Draft {"verdict":"clean"} final {"verdict":"issues","severity":"low","summary":"b"})",
         {Verdict::Issues, "b", Severity::Low}, {}},
        {"objects without a verdict are passed over",
         R"({"verdict":"clean","summary":"ok"} then {"note":"not a verdict"})", {Verdict::Clean, "ok", Severity::None}, {}},
        {"non-text summary and count are dropped", R"({"verdict":"issues","summary":5,"count":"2"})",
         {Verdict::Issues, "", Severity::High}, {}},
        {"nested braces are not one object: only the inner one is read",
         R"({"verdict":"issues","details":{"verdict":"clean"}})", {Verdict::Clean, "", Severity::None}, {}},
        {"no JSON at all", "The code looks fine to me.", {Verdict::Unknown, "The code looks fine to me.", Severity::None}, {}},
        {"a long answer is cut to 300 characters", longText, {Verdict::Unknown, std::string(300, 'a'), Severity::None}, {}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.name);
        const auto report = app::parseReviewVerdict(answered(c.answer));
        EXPECT_EQ(report.result, c.result);
        EXPECT_EQ(report.count, c.count);
    }
}

// The text holds a valid clean verdict, yet the report is Unknown with an empty summary. The
// severity is nullopt here, which is not the same as Severity::None: no judgement was made at all.
TEST(ReviewVerdict, AFailedRunIsUnknownWithoutSeverity) {
    app::RunResult run;
    run.text = R"({"verdict":"clean"})";
    run.error = "claude-max-turns";
    EXPECT_EQ(app::parseReviewVerdict(run), (app::ReviewReport{{Verdict::Unknown, "", std::nullopt}, std::nullopt}));
}

}  // namespace
}  // namespace lumra::test

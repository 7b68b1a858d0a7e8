// Reading the service's checkup answers and the two requests behind them,
// against the cloud stand-in.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/product/checkup/checkup_requests.h"
#include "app/product/screen/section_reports.h"
#include "cloud_fixture.h"

namespace lumra::test {
namespace {

using app::CheckupFinding;
using app::CheckupLevel;
using app::CheckupResult;
using fakes::StandInOutcome;

// A check and a repair go to this one path and differ only in their method, so answers below are
// queued for GET and POST separately.
constexpr const char* kCheckupPath = "/api/backend/checkup";

// Each body is compared as a whole result, so a field that changes unexpectedly fails the case
// too. An object with missing or odd members still gives a result, with an unknown verdict where
// the verdict can't be read. Text that is no JSON object gives no result at all.
TEST(CheckupAnswer, IsReadLenientlyButNeverCallsAnUnreadableAnswerFine) {
    // Expected by the first two cases. repairFailed keeps its default here, which covers the
    // second body leaving that member out.
    CheckupResult full;
    full.verdict = CheckupLevel::Warn;
    full.fixable = true;
    full.findings = {{"live_health", CheckupLevel::Ok}, {"email_quota", CheckupLevel::Warn},
                     {"dns_propagation", CheckupLevel::Unknown}};
    full.checkedAt = "2026-11-20T09:30:00Z";

    CheckupResult empty;  // verdict unknown, nothing fixable, no findings
    // The flag is carried beside the verdict and does not change it: an ok verdict stays Ok
    // although the repair failed.
    CheckupResult repairFailed;
    repairFailed.verdict = CheckupLevel::Ok;
    repairFailed.repairFailed = true;

    // In the second body three of eight entries survive. A level that is text but not known, such
    // as "broken", keeps its finding as Unknown, while a missing or non-text level drops the
    // entry. A findings member that is an object voids the whole answer, even beside a good
    // verdict, whereas a missing one is accepted as an empty list.
    const struct {
        const char* body;
        std::optional<CheckupResult> expected;
    } cases[] = {
        {R"({"verdict":"warn","fixable":true,"repairFailed":false,"checkedAt":"2026-11-20T09:30:00Z",
             "findings":[{"code":"live_health","level":"ok"},{"code":"email_quota","level":"warn"},
                         {"code":"dns_propagation","level":"unknown"}]})",
         full},
        // Entries that are not {code, level} texts are skipped; a level or
        // verdict outside the three counts as undecided.
        {R"({"verdict":"warn","fixable":true,"checkedAt":"2026-11-20T09:30:00Z",
             "findings":[{"code":"live_health","level":"ok"},"email_quota",{"code":"","level":"ok"},
                         {"code":"published"},{"code":7,"level":"ok"},{"code":"signup_confirm","level":false},
                         {"code":"email_quota","level":"warn"},{"code":"dns_propagation","level":"broken"}]})",
         full},
        {R"({})", empty},
        {R"({"verdict":"great","fixable":"yes","repairFailed":1,"checkedAt":20261120,"findings":[]})", empty},
        {R"({"verdict":"ok","repairFailed":true})", repairFailed},
        {R"({"verdict":"ok","findings":{"code":"published","level":"ok"}})", std::nullopt},
        {R"([{"verdict":"ok"}])", std::nullopt},
        {R"("ok")", std::nullopt},
        {R"({"verdict":"ok",)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [body, expected] : cases) EXPECT_EQ(app::parseCheckupResult(body), expected) << body;
}

// Every state that holds a result here has the verdict Ok, so a true outcome can only come from
// the findings or from the failed flag, not from the verdict.
TEST(CheckupAttention, AnythingButAllFindingsFineAsksForAttention) {
    const auto withFindings = [](std::vector<CheckupFinding> findings, bool failed = false) {
        app::CheckupState state;
        state.result = CheckupResult{.verdict = CheckupLevel::Ok, .findings = std::move(findings)};
        state.failed = failed;
        return state;
    };
    // The two edges without findings differ: a state that was never checked stays quiet, but a
    // failed call asks for attention even with no result to show. A failed call also outweighs
    // findings that were all fine.
    const struct {
        const char* what;
        app::CheckupState state;
        bool attention;
    } cases[] = {
        {"not checked yet", {}, false},
        {"only a failed call", {.failed = true}, true},
        {"everything fine", withFindings({{"published", CheckupLevel::Ok}, {"live_health", CheckupLevel::Ok}}), false},
        {"no findings", withFindings({}), false},
        {"a warning", withFindings({{"published", CheckupLevel::Ok}, {"email_quota", CheckupLevel::Warn}}), true},
        {"undecided", withFindings({{"backend_ready", CheckupLevel::Unknown}}), true},
        {"undecided, code without a text", withFindings({{"dns_propagation", CheckupLevel::Unknown}}), true},
        {"a warning, code without a text", withFindings({{"dns_propagation", CheckupLevel::Warn}}), true},
        {"fine but the last call failed", withFindings({{"published", CheckupLevel::Ok}}, true), true},
    };
    for (const auto& [what, state, attention] : cases) EXPECT_EQ(app::checkupNeedsAttention(state), attention) << what;
}

class CheckupRequestsTest : public SignedInFixture {};

TEST_F(CheckupRequestsTest, CheckAndRepairAskForTheProductWithTheAccountToken) {
    standIn.answerFirst("GET", kCheckupPath,
                        {StandInOutcome::json(200, {{"verdict", "warn"},
                                                    {"fixable", true},
                                                    {"findings", {{{"code", "email_setup"}, {"level", "warn"}}}}})});
    // The id holds a space, a non-ASCII letter and a slash, so it only arrives unchanged if the
    // query is encoded on the way out.
    const auto checked = app::fetchCheckup(context(), "kafe menü/1");
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->verdict, CheckupLevel::Warn);
    EXPECT_TRUE(checked->fixable);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(checked->findings, (std::vector<CheckupFinding>{{"email_setup", CheckupLevel::Warn}}));

    const auto repaired = app::repairCheckup(context(), "kafe menü/1");
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->verdict, CheckupLevel::Ok);
    EXPECT_FALSE(repaired->repairFailed);

    const auto requests = requestsTo(kCheckupPath);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].queryValue("clientId"), "kafe menü/1");
    EXPECT_EQ(requests[1].method, "POST");
    // Comparing the whole object also shows that the repair sends nothing besides the id.
    EXPECT_EQ(nlohmann::json::parse(requests[1].body), (nlohmann::json{{"clientId", "kafe menü/1"}}));
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("x-api-key"), "tok-1");
        EXPECT_EQ(request.header("content-type"), "application/json");
    }
}

TEST_F(CheckupRequestsTest, NoAnswerGivesNoResult) {
    // The three answers are used up in order, one per pass of the loop below. The 404 carries a
    // readable verdict on purpose: the status alone has to rule it out.
    standIn.answerFirst("GET", kCheckupPath,
                        {StandInOutcome::json(500, {{"error", "checkup_failed"}}),
                         StandInOutcome::json(404, {{"verdict", "ok"}}),
                         StandInOutcome::text(200, "<html>maintenance</html>")});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(app::fetchCheckup(context(), "p1"), std::nullopt) << i;
    standIn.answerFirst("POST", kCheckupPath, {StandInOutcome::json(502, {{"verdict", "ok"}})});
    EXPECT_EQ(app::repairCheckup(context(), "p1"), std::nullopt);

    // Without a token nothing is asked at all.
    const auto asked = standIn.requests().size();
    // The earlier calls are already recorded, so the test compares counts instead of expecting an
    // empty list.
    EXPECT_EQ(app::fetchCheckup(signedOut(), "p1"), std::nullopt);
    EXPECT_EQ(app::repairCheckup(signedOut(), "p1"), std::nullopt);
    EXPECT_EQ(standIn.requests().size(), asked);

    standIn.stop();
    EXPECT_EQ(app::fetchCheckup(context(), "p1"), std::nullopt);
}

}  // namespace
}  // namespace lumra::test

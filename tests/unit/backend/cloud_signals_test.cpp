/*
 * Drives the readers of live health, metrics, error groups and phone notes against canned HTTP
 * answers, then inspects the requests they sent. Each test sets the answer for a method and path,
 * calls the function with a signed-in context and compares the parsed result. A later answer for
 * the same route replaces the earlier one, while the recorded requests add up within a test.
 * Signed-out calls must leave that record unchanged.
 */
#include <gtest/gtest.h>

#include "app/backend/live_signals.h"
#include "app/backend/phone_notes.h"
#include "backend_fixture.h"

namespace lumra::test {
namespace {

using fakes::StandInOutcome;

constexpr const char* kHealthPath = "/api/backend/health";
constexpr const char* kMetricsPath = "/api/backend/metrics";

class CloudSignalsTest : public SignedInFixture {};

TEST_F(CloudSignalsTest, ReadsTheLiveHealth) {
    struct Case {
        StandInOutcome answer;
        std::optional<app::LiveHealth> health;  // none: no health at all
        bool deployed = false;
    };
    // Only a real JSON true counts as deployed, so the string "yes" reads as false, and a missing
    // member does too. A health word without a value of its own, such as "degraded", becomes Other
    // instead of failing. A status of 500 gives no health even though its body is well formed.
    const std::vector<Case> cases{
        {StandInOutcome::json(200, {{"deployed", true}, {"health", "healthy"}}), app::LiveHealth::Healthy, true},
        {StandInOutcome::json(200, {{"deployed", "yes"}, {"health", "down"}}), app::LiveHealth::Down, false},
        {StandInOutcome::json(200, {{"health", "degraded"}}), app::LiveHealth::Other, false},
        {StandInOutcome::json(500, {{"deployed", true}, {"health", "healthy"}}), std::nullopt},
        {StandInOutcome::text(200, "<html>"), std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        standIn.answer("GET", kHealthPath, cases[i].answer);
        const auto health = app::fetchBackendHealth(context(), "p-1");
        ASSERT_EQ(health.has_value(), cases[i].health.has_value()) << i;
        if (health) {
            EXPECT_EQ(health->health, *cases[i].health) << i;
            EXPECT_EQ(health->deployed, cases[i].deployed) << i;
        }
    }
    EXPECT_EQ(requestsTo(kHealthPath).front().queryValue("clientId"), "p-1");
    // Without a token the result is empty and no request leaves, so the count below stays at one
    // per case.
    EXPECT_FALSE(app::fetchBackendHealth(signedOut(), "p-1"));
    EXPECT_EQ(requestsTo(kHealthPath).size(), cases.size());
}

TEST_F(CloudSignalsTest, ListsTheErrorGroupsOrNamesTheRefusal) {
    // Four entries go in and two come out. A group needs a message, so the "login" entry is
    // dropped along with the bare string. A missing flow is tolerated and becomes an empty string,
    // as in the "boom" group.
    standIn.answer("GET", kMetricsPath,
                   StandInOutcome::json(200, {{"errors",
                                               {{{"flow", "checkout"}, {"message", "timeout"}, {"count", 3}},
                                                {{"message", "boom"}, {"count", 2.9}},
                                                {{"flow", "login"}, {"count", 1}},
                                                "stray"}}}));
    const auto groups = app::fetchBackendErrors(context(), "p-1");
    ASSERT_TRUE(groups.ok()) << groups.error();
    ASSERT_EQ(groups.value().size(), 2u);
    EXPECT_EQ(groups.value()[0].flow, "checkout");
    EXPECT_EQ(groups.value()[0].count, 3);
    EXPECT_EQ(groups.value()[1].flow, "");
    EXPECT_EQ(groups.value()[1].message, "boom");

    standIn.answer("GET", kMetricsPath, StandInOutcome::json(403, nlohmann::json::object()));
    EXPECT_EQ(app::fetchBackendErrors(context(), "p-1").error(), "Metrikler alınamadı (403)");
    // A list of the wrong kind is still a success here and gives an empty vector. The full metrics
    // keep that case apart: there the errors stay unset.
    standIn.answer("GET", kMetricsPath, StandInOutcome::json(200, {{"errors", "none"}}));
    EXPECT_TRUE(app::fetchBackendErrors(context(), "p-1").value().empty());
}

TEST_F(CloudSignalsTest, ReadsEveryMemberOfTheMetrics) {
    // Entries are judged one at a time. A table needs a name, so "orders" stays with count 0 for
    // its string "9", while the nameless one goes. An error group needs a message: a flow of 7
    // turns into an empty string and an unreadable date into no time. The offset is applied, so
    // 10:01:02+03:00 becomes 07:01:02 UTC, or 1797577262000 ms.
    standIn.answer("GET", kMetricsPath, StandInOutcome::json(200, nlohmann::json::parse(R"({
        "users": 12, "newUsers7d": 3,
        "revenue": {"currency": "EUR", "mrr": 49.5, "activeSubscribers": 4, "churnRate": 0.025},
        "tables": [{"name": "profiles", "count": 12}, {"name": "orders", "count": "9"}, {"count": 1}, "stray"],
        "errors": [
            {"flow": "checkout", "message": "timeout", "count": 5, "lastAt": "2026-12-18T07:01:02.123Z"},
            {"message": "boom", "count": "3", "lastAt": "last tuesday"},
            {"flow": 7, "message": "flow of the wrong kind", "count": 4, "lastAt": "2026-12-18T10:01:02+03:00"},
            {"flow": "login", "count": 2},
            "stray"]})")));
    const auto metrics = app::fetchBackendMetrics(context(), "p 1");
    ASSERT_TRUE(metrics.ok()) << metrics.error();
    EXPECT_EQ(metrics.value(),
              (app::BackendMetrics{
                  .users = 12,
                  .newUsers7d = 3,
                  .revenue = app::Revenue{app::Currency::Eur, 49.5, 4, 0.025},
                  .tables = {{"profiles", 12}, {"orders", 0}},
                  .errors = std::vector<app::ErrorGroup>{{"checkout", "timeout", 5, 1797577262123},
                                                         {"", "boom", 0, std::nullopt},
                                                         {"", "flow of the wrong kind", 4, 1797577262000}},
              }));
    // The space in the id must survive the trip through the query string.
    EXPECT_EQ(requestsTo(kMetricsPath).front().queryValue("clientId"), "p 1");
    EXPECT_EQ(requestsTo(kMetricsPath).front().header("x-api-key"), "tok-1");
}

TEST_F(CloudSignalsTest, MetricsOfTheWrongShapeKeepTheirDefaults) {
    struct Case {
        const char* body;
        app::BackendMetrics expected;
    };
    // A bad member falls back alone and does not fail the whole answer. Text, negative and far too
    // large numbers leave the default, and fractions are cut, so 2.9 subscribers become 2. An
    // unknown currency drops the revenue entirely, even with a valid mrr beside it, whereas "try"
    // in lower case is accepted. An empty errors list differs from an absent one: the first is set
    // and empty, the second is unset.
    const std::vector<Case> cases{
        {R"({"users": "12", "newUsers7d": -4, "tables": "many", "errors": {"flow": "x"}})", {}},
        {R"({"users": 1e300, "revenue": {"currency": "gbp", "mrr": 10}, "errors": null})", {}},
        {R"({"revenue": "lots", "errors": []})", {.errors = std::vector<app::ErrorGroup>{}}},
        {R"({"revenue": {"currency": "try", "mrr": "10", "activeSubscribers": 2.9}})",
         {.revenue = app::Revenue{app::Currency::Try, 0, 2, 0}}},
    };
    for (const auto& each : cases) {
        standIn.answer("GET", kMetricsPath, StandInOutcome{200, each.body});
        const auto metrics = app::fetchBackendMetrics(context(), "p-1");
        ASSERT_TRUE(metrics.ok()) << each.body << ": " << metrics.error();
        EXPECT_EQ(metrics.value(), each.expected) << each.body;
    }

    // A long list must arrive whole and in order: the last of 10,000 groups is still f9999, with
    // no cap applied.
    auto many = nlohmann::json::array();
    for (int i = 0; i < 10'000; ++i) many.push_back({{"flow", "f" + std::to_string(i)}, {"message", "m"}, {"count", i}});
    standIn.answer("GET", kMetricsPath, StandInOutcome::json(200, {{"errors", many}}));
    const auto groups = app::fetchBackendMetrics(context(), "p-1").value().errors;
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 10'000u);
    EXPECT_EQ(groups->back(), (app::ErrorGroup{"f9999", "m", 9999}));
}

TEST_F(CloudSignalsTest, MetricsFailuresNameTheRefusalAndItsStatus) {
    struct Case {
        StandInOutcome answer;
        std::string error;
    };
    // The service's own error text is used when it is a non-empty string; otherwise a fixed
    // sentence stands in. The status follows in brackets either way. That includes 200, because a
    // body that is not a JSON object counts as a failure too.
    const std::vector<Case> cases{
        {StandInOutcome::json(500, nlohmann::json::object()), "Metrikler alınamadı (500)"},
        {StandInOutcome::json(503, {{"error", "backend paused"}}), "backend paused (503)"},
        {StandInOutcome::json(404, {{"error", ""}}), "Metrikler alınamadı (404)"},
        {StandInOutcome::text(200, "<html>"), "Metrikler alınamadı (200)"},
        {StandInOutcome::json(200, nlohmann::json::array()), "Metrikler alınamadı (200)"},
    };
    for (const auto& each : cases) {
        standIn.answer("GET", kMetricsPath, each.answer);
        const auto metrics = app::fetchBackendMetrics(context(), "p-1");
        ASSERT_FALSE(metrics.ok()) << each.answer.body;
        EXPECT_EQ(metrics.error(), each.error);
    }
    // The count is taken before the signed-out call, so an equal count afterwards proves that the
    // call stopped before the network.
    const auto sent = requestsTo(kMetricsPath).size();
    EXPECT_EQ(app::fetchBackendMetrics(signedOut(), "p-1").error(), "lumra-auth-required");
    EXPECT_EQ(requestsTo(kMetricsPath).size(), sent);
}

TEST_F(CloudSignalsTest, FetchesUsablePhoneNotesAndCountsFailuresAsNone) {
    // A note needs a string id and text that is more than white space, which leaves two of the
    // five. The kind "command" sets the flag in the result and "note" clears it.
    standIn.answer("GET", kMessagesPath,
                   StandInOutcome::json(200, {{"messages",
                                               {{{"id", "n1"}, {"kind", "command"}, {"text", "Add a dark mode"}},
                                                {{"id", "n2"}, {"kind", "note"}, {"text", "Looks good"}},
                                                {{"id", "n3"}, {"text", "   "}},
                                                {{"id", 4}, {"text", "numeric id"}},
                                                {{"text", "no id"}}}}}));
    EXPECT_EQ(app::fetchPhoneNotes(context(), "p-1"),
              (std::vector<app::PhoneNote>{{"n1", true, "Add a dark mode"}, {"n2", false, "Looks good"}}));
    EXPECT_EQ(requestsTo(kMessagesPath).front().queryValue("clientId"), "p-1");

    // The 500 answer carries a usable note on purpose: the status alone must be enough to discard
    // it. Callers get an empty list for a failure and cannot tell it from having no notes.
    for (const auto& failure : {StandInOutcome::json(500, {{"messages", {{{"id", "n1"}, {"text", "x"}}}}}),
                                StandInOutcome::json(200, nlohmann::json::object()),
                                StandInOutcome::text(200, "<html>")}) {
        standIn.answer("GET", kMessagesPath, failure);
        EXPECT_TRUE(app::fetchPhoneNotes(context(), "p-1").empty()) << failure.body;
    }
}

TEST_F(CloudSignalsTest, MarksNotesHandledAndRepliesToThePhone) {
    // The PATCH is answered with 500 to show that a failed update does not disturb the caller or
    // the replies after it. The three signed-out calls share this path, so any request from them
    // would raise the count of three below.
    standIn.answer("PATCH", kMessagesPath, StandInOutcome::json(500, {}));
    standIn.answer("POST", kMessagesPath, StandInOutcome::json(200, {}));
    app::markPhoneNoteHandled(context(), "n 1");
    app::replyToPhone(context(), "p-1", app::PhoneReply::Applied);
    app::replyToPhone(context(), "p-1", app::PhoneReply::Dismissed);
    app::markPhoneNoteHandled(signedOut(), "n2");
    app::replyToPhone(signedOut(), "p-1", app::PhoneReply::Applied);
    app::fetchPhoneNotes(signedOut(), "p-1");

    const auto sent = requestsTo(kMessagesPath);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "PATCH");
    EXPECT_EQ(sent[0].queryValue("id"), "n 1");
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");
    // The reply is a fixed code, not readable text: Applied sends "sys:command" and Dismissed
    // sends "sys:note".
    EXPECT_EQ(nlohmann::json::parse(sent[1].body), (nlohmann::json{{"clientId", "p-1"}, {"text", "sys:command"}}));
    EXPECT_EQ(nlohmann::json::parse(sent[2].body), (nlohmann::json{{"clientId", "p-1"}, {"text", "sys:note"}}));
}

}  // namespace
}  // namespace lumra::test

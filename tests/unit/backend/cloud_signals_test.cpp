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
    EXPECT_FALSE(app::fetchBackendHealth(signedOut(), "p-1"));
    EXPECT_EQ(requestsTo(kHealthPath).size(), cases.size());
}

TEST_F(CloudSignalsTest, ListsTheErrorGroupsOrNamesTheRefusal) {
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
    standIn.answer("GET", kMetricsPath, StandInOutcome::json(200, {{"errors", "none"}}));
    EXPECT_TRUE(app::fetchBackendErrors(context(), "p-1").value().empty());
}

TEST_F(CloudSignalsTest, FetchesUsablePhoneNotesAndCountsFailuresAsNone) {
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

    for (const auto& failure : {StandInOutcome::json(500, {{"messages", {{{"id", "n1"}, {"text", "x"}}}}}),
                                StandInOutcome::json(200, nlohmann::json::object()),
                                StandInOutcome::text(200, "<html>")}) {
        standIn.answer("GET", kMessagesPath, failure);
        EXPECT_TRUE(app::fetchPhoneNotes(context(), "p-1").empty()) << failure.body;
    }
}

TEST_F(CloudSignalsTest, MarksNotesHandledAndRepliesToThePhone) {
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
    EXPECT_EQ(nlohmann::json::parse(sent[1].body), (nlohmann::json{{"clientId", "p-1"}, {"text", "sys:command"}}));
    EXPECT_EQ(nlohmann::json::parse(sent[2].body), (nlohmann::json{{"clientId", "p-1"}, {"text", "sys:note"}}));
}

}  // namespace
}  // namespace lumra::test

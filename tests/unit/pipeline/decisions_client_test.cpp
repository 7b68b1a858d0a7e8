#include <gtest/gtest.h>

#include "decisions_test.h"

namespace lumra::test {
namespace {

using app::DecisionAnswer;
using app::DecisionStatus;
using fakes::StandInOutcome;

class DecisionsClientTest : public DecisionsFixture {};

TEST_F(DecisionsClientTest, FilesTheSpecWithoutItsStructuredBlocks) {
    decisions().create({"d-1", "Randevu sayfası",
                      "# Randevu\n\nMüşteri saat seçer.\n\n```json\n{\"backend\": false, \"plan\": [\"Sayfa\"]}\n```\n"});

    const auto posts = decisionRequests("POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/api/decisions");
    EXPECT_EQ(posts[0].header("x-api-key"), "tok-1");
    EXPECT_EQ(posts[0].header("content-type"), "application/json");
    // Comparing parsed JSON ignores the order of keys but still fails on an extra one. The fenced
    // block is gone from the spec, along with the blank lines around it.
    EXPECT_EQ(nlohmann::json::parse(posts[0].body), (nlohmann::json{{"clientId", "d-1"},
                                                                     {"kind", "spec_approval"},
                                                                     {"idea", "Randevu sayfası"},
                                                                     {"spec", "# Randevu\n\nMüşteri saat seçer."}}));
}

TEST_F(DecisionsClientTest, ReadsOnlyTheFourKnownStatuses) {
    struct Case {
        const char* id;
        StandInOutcome answer;
        DecisionStatus expected;
    };
    // Unknown covers whatever isn't a clear answer: another word, a number, a missing member,
    // plain text. The last case matters most: a body that says "approved" doesn't count when the
    // HTTP status is 500.
    const std::vector<Case> cases{
        {"pending", fakes::decisionAnswer("pending"), DecisionStatus::Pending},
        {"approved", fakes::decisionAnswer("approved"), DecisionStatus::Approved},
        {"rejected", fakes::decisionAnswer("rejected"), DecisionStatus::Rejected},
        {"cancelled", fakes::decisionAnswer("cancelled"), DecisionStatus::Cancelled},
        {"other-word", fakes::decisionAnswer("expired"), DecisionStatus::Unknown},
        {"not-text", StandInOutcome::json(200, {{"status", 1}}), DecisionStatus::Unknown},
        {"no-status", StandInOutcome::json(200, {{"ok", true}}), DecisionStatus::Unknown},
        {"not-json", StandInOutcome::text(200, "approved"), DecisionStatus::Unknown},
        {"error-status", StandInOutcome::json(500, {{"status", "approved"}}), DecisionStatus::Unknown},
    };
    for (const auto& c : cases) {
        standIn.answer("GET", decisionPath(c.id), c.answer);
        EXPECT_EQ(decisions().status(c.id), c.expected) << c.id;
    }
    for (const auto& request : decisionRequests("GET")) EXPECT_EQ(request.header("x-api-key"), "tok-1");
    // Until the phone answers, the service reports the decision pending.
    EXPECT_EQ(decisions().status("never-answered"), DecisionStatus::Pending);

    // The same id was answered "approved" above, so Unknown now shows that an unreachable service
    // isn't covered up by a remembered answer.
    standIn.stop();
    EXPECT_EQ(decisions().status("approved"), DecisionStatus::Unknown);
}

TEST_F(DecisionsClientTest, SettlesWithTheStatusAlone) {
    // The two calls run one after the other, which is why the recorded requests can be checked by
    // index.
    decisions().settle("d-1", DecisionAnswer::Approved);
    decisions().settle("d-2", DecisionAnswer::Cancelled);

    const auto patches = decisionRequests("PATCH");
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].path, decisionPath("d-1"));
    EXPECT_EQ(nlohmann::json::parse(patches[0].body), (nlohmann::json{{"status", "approved"}}));
    EXPECT_EQ(patches[1].path, decisionPath("d-2"));
    EXPECT_EQ(nlohmann::json::parse(patches[1].body), (nlohmann::json{{"status", "cancelled"}}));
    EXPECT_EQ(patches[1].header("x-api-key"), "tok-1");
}

TEST_F(DecisionsClientTest, AsksNothingWhenSignedOut) {
    ASSERT_TRUE(session.setLumraToken(std::nullopt).ok());
    decisions().create({"d-1", "Fikir", "# Spec"});
    EXPECT_EQ(decisions().status("d-1"), DecisionStatus::Unknown);
    decisions().settle("d-1", DecisionAnswer::Cancelled);
    EXPECT_TRUE(standIn.requests().empty());
}

}  // namespace
}  // namespace lumra::test

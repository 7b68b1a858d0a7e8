#include "app/publish/hosting_status.h"

#include <gtest/gtest.h>

#include "app/publish/account_pages.h"
#include "cloud_fixture.h"

namespace lumra::test {
namespace {

using fakes::StandInOutcome;

constexpr const char* kHostingStatusPath = "/api/billing/hosting-status";

class HostingStatusTest : public SignedInFixture {};

TEST_F(HostingStatusTest, ReadsTheStatusAndKeepsDefaultsForMistypedMembers) {
    struct Case {
        StandInOutcome answer;
        std::optional<app::HostingStatus> status;
    };
    // Members are judged one by one: a number for suspended is not taken as true, and a null
    // freeUntil leaves the date unset beside members that are kept. The 404 carries a valid body,
    // so it is the status that rejects it.
    const std::vector<Case> cases{
        {StandInOutcome::json(200, {{"status", "active"},
                                    {"gift", true},
                                    {"freeUntil", "2025-03-01T00:00:00Z"},
                                    {"suspended", true}}),
         app::HostingStatus{"active", true, "2025-03-01T00:00:00Z", true}},
        {StandInOutcome::json(200, nlohmann::json::object()), app::HostingStatus{}},
        {StandInOutcome::json(200, {{"status", 1}, {"gift", "yes"}, {"freeUntil", 20250301}, {"suspended", 1}}),
         app::HostingStatus{}},
        {StandInOutcome::json(200, {{"status", "past_due"}, {"freeUntil", nullptr}, {"suspended", true}}),
         app::HostingStatus{"past_due", false, std::nullopt, true}},
        {StandInOutcome::json(404, {{"status", "active"}}), std::nullopt},
        {StandInOutcome::text(200, "active"), std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        standIn.answer("GET", kHostingStatusPath, cases[i].answer);
        EXPECT_EQ(app::fetchHostingStatus(context(), "p 1"), cases[i].status) << i;
    }
    const auto sent = requestsTo(kHostingStatusPath);
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent[0].queryValue("clientId"), "p 1");
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");

    EXPECT_EQ(app::fetchHostingStatus(signedOut(), "p-1"), std::nullopt);
    // Stopped last, since the cases above need the service to answer.
    standIn.stop();
    EXPECT_EQ(app::fetchHostingStatus(context(), "p-1"), std::nullopt);
}

TEST(AccountPagesTest, AreAddressesOnTheService) {
    // The base address ends in a slash, which must not be doubled in the pages below.
    const auto cloud = app::CloudService::create("https://cloud.example.com/").value();
    // The id is percent-encoded byte by byte: the ampersand and equals sign would otherwise start
    // a new parameter, and the ü becomes the two UTF-8 bytes C3 BC.
    EXPECT_EQ(app::shipFeePage(cloud, "p 1&x=ü"), "https://cloud.example.com/account?ship=p%201%26x%3D%C3%BC");
    EXPECT_EQ(app::hostingSubscriptionPage(cloud, "p-1"), "https://cloud.example.com/account?hosting=p-1");
    EXPECT_EQ(app::subscriptionsPage(cloud), "https://cloud.example.com/account");
}

}  // namespace
}  // namespace lumra::test

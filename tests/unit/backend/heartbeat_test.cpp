#include "app/backend/heartbeat.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "backend_fixture.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using fakes::StandInOutcome;

class HeartbeatTest : public SignedInFixture {
protected:
    std::vector<std::string> heartbeatIds() const {
        std::vector<std::string> ids;
        for (const auto& request : requestsTo(kHeartbeatPath))
            ids.push_back(nlohmann::json::parse(request.body).at("clientId").get<std::string>());
        // Sorted because the tests care which ids arrived, not in what order.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    app::BackendHeartbeats heartbeats;
};

TEST_F(HeartbeatTest, AnIdWithoutAnAnswerGoesAgainWithTheNextHeartbeatOfAnyProduct) {
    const auto offline =
        app::CloudService::create("http://127.0.0.1:" + std::to_string(closedLoopbackPort())).value();
    // A separate clock keeps the offline retry's pause out of the fixture's clock, which must
    // still be empty after the second send.
    SkippingClock offlineClock;
    heartbeats.send({offline, http, offlineClock, std::string("tok-1")}, "p-1");
    EXPECT_EQ(offlineClock.pauses(), std::vector<std::chrono::steady_clock::duration>{2s}) << "retried once";
    EXPECT_EQ(heartbeats.pending(), std::vector<std::string>{"p-1"});

    // The service now answers, so sending p-2 also delivers the waiting p-1, each in a request of
    // its own, and nothing stays pending.
    standIn.answer("POST", kHeartbeatPath, StandInOutcome::json(200, {{"ok", true}}));
    heartbeats.send(context(), "p-2");
    EXPECT_EQ(heartbeatIds(), (std::vector<std::string>{"p-1", "p-2"}));
    EXPECT_TRUE(heartbeats.pending().empty());
    EXPECT_TRUE(clock.pauses().empty());
    EXPECT_EQ(requestsTo(kHeartbeatPath).front().header("x-api-key"), "tok-1");
}

TEST_F(HeartbeatTest, ARefusalIsFinalAndNoTokenSendsNothing) {
    // Even a 500 is an answer: the id is sent once, without a pause, and isn't kept for later.
    standIn.answer("POST", kHeartbeatPath, StandInOutcome::json(500, {{"error", "boom"}}));
    heartbeats.send(context(), "p-1");
    EXPECT_EQ(heartbeatIds(), std::vector<std::string>{"p-1"});
    EXPECT_TRUE(heartbeats.pending().empty());
    EXPECT_TRUE(clock.pauses().empty());

    // Without a token p-3 is dropped rather than queued, so the request count stays at one and
    // pending stays empty.
    heartbeats.send({*service, http, clock, std::nullopt}, "p-3");
    EXPECT_EQ(requestsTo(kHeartbeatPath).size(), 1u);
    EXPECT_TRUE(heartbeats.pending().empty());
}

}  // namespace
}  // namespace lumra::test

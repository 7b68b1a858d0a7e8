/*
 * Checks how the connection test judges a service by its configuration answer and when it tries
 * again. A blocked result is retried once after a pause, while a timeout is reported at once. The
 * pauses run on a clock that jumps ahead and remembers them, so the retry is checked without
 * waiting for it.
 */
#include "app/cloud/connection_test.h"

#include <gtest/gtest.h>

#include "cloud_fixture.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using app::ConnectionProblem;
using fakes::StandInOutcome;

class ConnectionTest : public CloudFixture {
protected:
    // The pause is set here so that the tests can compare it exactly with what the clock
    // remembered.
    app::ConnectionTestResult run(std::chrono::milliseconds timeout = 8000ms) {
        return app::testConnection(cloud(), http, clock, {.timeout = timeout, .retryPause = 600ms});
    }
    std::size_t configRequests() const { return standIn.requests().size(); }

    // Only the pause between attempts uses this clock. The request timeout runs in real time.
    SkippingClock clock;
};

TEST_F(ConnectionTest, AServiceAnsweringItsConfigurationIsReachedAtOnceAndUncached) {
    const auto result = run();
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.problem);
    ASSERT_EQ(configRequests(), 1u);
    const auto request = standIn.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/config");
    EXPECT_EQ(request.header("cache-control"), "no-cache");
    EXPECT_FALSE(request.header("x-api-key"));
    EXPECT_TRUE(clock.pauses().empty());
}

TEST_F(ConnectionTest, ABlockedAnswerIsTriedOnceMoreAfterAPause) {
    struct Case {
        const char* name;
        StandInOutcome answer;
    };
    // Being reachable takes a 200 with a JSON object whose managedAi is a boolean; each case
    // misses one part of that.
    const std::vector<Case> cases{
        {"server error", StandInOutcome::json(500, {{"error", "boom"}})},
        {"not JSON", StandInOutcome::text(200, "<html>captive portal</html>")},
        {"managedAi not boolean", StandInOutcome::json(200, {{"managedAi", "yes"}})},
        {"managedAi missing", StandInOutcome::json(200, {{"ecosystem", true}})},
        {"JSON but not an object", StandInOutcome::json(200, nlohmann::json::array({true}))},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Requests and pauses pile up over the cases, so each case is measured by its difference:
        // two more requests and one more pause.
        const auto before = configRequests();
        const auto pausesBefore = clock.pauses().size();
        standIn.answer("GET", "/api/config", each.answer);
        const auto result = run();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.problem, ConnectionProblem::Blocked);
        EXPECT_EQ(configRequests() - before, 2u);
        ASSERT_EQ(clock.pauses().size() - pausesBefore, 1u);
        EXPECT_EQ(clock.pauses().back(), 600ms);
    }
}

// managedAi is false in the second answer and the test still passes, since only its type matters,
// not its value.
TEST_F(ConnectionTest, ASecondAttemptThatSucceedsMakesTheTestPass) {
    standIn.answer("GET", "/api/config",
                   {StandInOutcome::json(503, {{"error", "busy"}}), StandInOutcome::json(200, {{"managedAi", false}})});
    const auto result = run();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(configRequests(), 2u);
}

TEST_F(ConnectionTest, ATimeOutIsReportedWithoutASecondAttempt) {
    // The answer is held back for 5000 ms against a limit of 200 ms, so the attempt must time out.
    standIn.answer("GET", "/api/config", StandInOutcome::json(200, {{"managedAi", true}}, 5000ms));
    const auto result = run(200ms);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.problem, ConnectionProblem::Timeout);
    EXPECT_EQ(app::connectionProblemName(*result.problem), "timeout");
    EXPECT_EQ(configRequests(), 1u);
    EXPECT_TRUE(clock.pauses().empty());
}

TEST_F(ConnectionTest, ARefusedConnectionIsBlockedAndRetried) {
    const auto gone = cloud();
    standIn.stop();
    const auto result = app::testConnection(gone, http, clock);
    EXPECT_EQ(result.problem, ConnectionProblem::Blocked);
    EXPECT_EQ(app::connectionProblemName(*result.problem), "blocked");
    EXPECT_EQ(clock.pauses().size(), 1u);
}

}  // namespace
}  // namespace lumra::test

#include "app/backend/provisioning.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "backend_fixture.h"
#include "support/manual_clock.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using fakes::StandInOutcome;


// Fields in extra replace the defaults of the same name, so a case can spoil one field, such as a
// null anonKey, and keep the rest valid.
StandInOutcome active(const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json body{{"status", "active"}, {"url", "https://b.example"}, {"anonKey", "anon-1"}};
    body.update(extra);
    return StandInOutcome::json(200, body);
}

StandInOutcome pending() { return StandInOutcome::json(202, {{"status", "creating"}}); }

std::chrono::steady_clock::duration total(const std::vector<std::chrono::steady_clock::duration>& pauses) {
    std::chrono::steady_clock::duration sum{};
    for (const auto pause : pauses) sum += pause;
    return sum;
}

// A skipping clock that lets the test act at each pause (numbered from 1),
// e.g. to bring a server up or down between two attempts.
class HookedClock final : public Clock {
public:
    explicit HookedClock(std::function<void(int)> onPause) : onPause_(std::move(onPause)) {}
    TimePoint now() const override { return clock_.now(); }
    bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) const override {
        // The hook runs before the wait is passed on, so whatever it starts or stops is in place
        // for the next attempt. Pause n lies between attempts n and n + 1.
        onPause_(++pauses_);
        return clock_.waitUntil(cv, lock, deadline, ready);
    }
    int pauses() const { return pauses_; }

private:
    SkippingClock clock_;
    std::function<void(int)> onPause_;
    // Mutable because waitUntil is const in the Clock interface but has to count.
    mutable int pauses_ = 0;
};

// The provisioning endpoint alone, listening on a port the test chose.
class ProvisionEndpoint {
public:
    ProvisionEndpoint(std::uint16_t port, StandInOutcome outcome) {
        // The outcome is captured by value because the handler runs long after the constructor's
        // parameter is gone.
        server_.Post(kProvisionPath, [outcome](const httplib::Request&, httplib::Response& response) {
            response.status = outcome.status;
            response.set_content(outcome.body, "application/json");
        });
        // Binding happens here rather than on the thread, so bound() is settled once the
        // constructor returns.
        bound_ = server_.bind_to_port("127.0.0.1", port);
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about two seconds for the server to run, so the next attempt doesn't reach
        // it too early.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~ProvisionEndpoint() {
        // Stopping comes first, since the thread stays in its listening call until the server ends
        // and the join would wait for it.
        server_.stop();
        listener_.join();
    }
    bool bound() const { return bound_; }

private:
    httplib::Server server_;
    bool bound_ = false;
    std::thread listener_;
};

class ProvisioningTest : public SignedInFixture {};

TEST_F(ProvisioningTest, WaitsSixSecondsBetweenPendingAnswersUntilActive) {
    // Three pending answers and one active make four requests with three pauses between them.
    standIn.answer("POST", kProvisionPath, {pending(), pending(), pending(), active({{"created", true}})});

    const auto result = app::provisionBackend(context(), "p-1", true, "kafe");

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().connection, (app::BackendConnection{"https://b.example", "anon-1"}));
    EXPECT_TRUE(result.value().created);
    EXPECT_EQ(clock.pauses(), std::vector<std::chrono::steady_clock::duration>(3, 6s));
    const auto requests = requestsTo(kProvisionPath);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].header("x-api-key"), "tok-1");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"clientId", "p-1"}, {"auth", {{"anonymous", true}}}, {"productName", "kafe"}}));
}

TEST_F(ProvisioningTest, EndsOnRefusalsAndIncompleteAnswers) {
    struct Case {
        const char* name;
        std::vector<StandInOutcome> answers;
        std::optional<std::string> error;  // none: succeeds
        bool created = false;
        std::size_t pauses = 0;
    };
    // A refusal ends at once with the service's error text and the status, or with a fixed text
    // when the body has none. An active answer needs both a URL and a key. A readable 200 whose
    // status is missing or unknown counts as pending, hence one pause before the active answer.
    // The string "true" doesn't count as created.
    const std::vector<Case> cases{
        {"limit", {StandInOutcome::json(409, {{"error", "backend_limit"}})}, "backend_limit (409)"},
        {"refused without a text", {StandInOutcome::text(500, "<html>")}, "Backend kurulamadı (500)"},
        {"no key", {active({{"anonKey", nullptr}})}, std::string(app::kProvisionNoCredentials)},
        {"empty url", {active({{"url", ""}})}, std::string(app::kProvisionNoCredentials)},
        {"success that is no JSON", {StandInOutcome::text(200, "ok")}, "Backend kurulamadı (200)"},
        {"created only when exactly true", {active({{"created", "true"}})}, std::nullopt, false},
        {"created", {active({{"created", true}})}, std::nullopt, true},
        {"another status waits", {StandInOutcome::json(200, {{"status", "restoring"}}), active()}, std::nullopt,
         false, 1},
        {"status missing waits", {StandInOutcome::json(200, nlohmann::json::object()), active()}, std::nullopt,
         false, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new clock per case, so its pauses belong to this case alone.
        SkippingClock fresh;
        standIn.answer("POST", kProvisionPath, each.answers);
        const auto result = app::provisionBackend(context(fresh), "p-1", false, "");
        if (each.error) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), *each.error);
        } else {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result.value().created, each.created);
        }
        EXPECT_EQ(fresh.pauses().size(), each.pauses);
    }
}

TEST_F(ProvisioningTest, GivesUpWhenStillPendingAfterTenMinutes) {
    // A single scripted answer is repeated for every request.
    standIn.answer("POST", kProvisionPath, pending());

    const auto result = app::provisionBackend(context(), "p-1", false, "");

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), app::kProvisionTimedOut);
    // The attempt at exactly ten minutes still counts; the next one is late.
    EXPECT_EQ(total(clock.pauses()), 606s);
    // Requests go out at 0, 6, 12 and so on up to 606 seconds, which makes 102 requests around 101
    // pauses. The late one is still sent, and its pending answer is what ends the loop.
    EXPECT_EQ(requestsTo(kProvisionPath).size(), 102u);
}

TEST_F(ProvisioningTest, SevenNetworkErrorsInARowEndWithTheLastOne) {
    const auto unreachable =
        app::CloudService::create("http://127.0.0.1:" + std::to_string(closedLoopbackPort())).value();
    const app::BackendContext offline{unreachable, http, clock, std::string("tok-1")};

    const auto result = app::provisionBackend(offline, "p-1", false, "");

    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find(kProvisionPath), std::string::npos) << result.error();
    // Seven attempts have six pauses between them; no pause follows the last failure.
    EXPECT_EQ(clock.pauses(), std::vector<std::chrono::steady_clock::duration>(6, 6s));
}

TEST_F(ProvisioningTest, SixNetworkErrorsAreRiddenOutAndAnyAnswerStartsTheCountAgain) {
    // The same port serves the service address and each endpoint, so the address stays fixed while
    // the server behind it comes and goes.
    const auto port = closedLoopbackPort();
    const auto comingAndGoing = app::CloudService::create("http://127.0.0.1:" + std::to_string(port)).value();
    std::unique_ptr<ProvisionEndpoint> endpoint;
    // Attempts 1-5 refused, 6 pending, 7-12 refused, 13 active.
    HookedClock hooked([&](int pause) {
        // Pause 5 brings the server up for attempt 6, pause 6 takes it down before attempt 7, and
        // pause 12 brings it back for attempt 13. That is eleven failures in all but at most six
        // in a row, so the run succeeds only if the pending answer resets the count.
        if (pause == 5) endpoint = std::make_unique<ProvisionEndpoint>(port, pending());
        if (pause == 6) endpoint.reset();
        if (pause == 12) endpoint = std::make_unique<ProvisionEndpoint>(port, active());
        if (endpoint) {
            // This assertion leaves only the lambda, not the test, which is why the lambda must
            // return nothing.
            ASSERT_TRUE(endpoint->bound());
        }
    });
    const app::BackendContext flaky{comingAndGoing, http, hooked, std::string("tok-1")};

    const auto result = app::provisionBackend(flaky, "p-1", false, "");

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(hooked.pauses(), 12);
}

TEST_F(ProvisioningTest, ARequestThatTimesOutIsANetworkErrorAndIsSentAgain) {
    // The first answer is held for two seconds, well past the 200 ms request timeout, so the
    // client gives up on it and the second attempt gets the active one.
    standIn.answer("POST", kProvisionPath, {StandInOutcome::json(202, {}, 2s), active()});

    const auto result = app::provisionBackend(context(), "p-1", false, "", {.requestTimeout = 200ms});

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(clock.pauses().size(), 1u);
}

TEST_F(ProvisioningTest, StopEndsTheWaitAtOnce) {
    standIn.answer("POST", kProvisionPath, pending());
    // This clock moves only when told to, so the loop stays in its first pause until the stop
    // reaches it.
    ManualClock still;
    std::stop_source stop;
    auto outcome = std::async(std::launch::async, [&] {
        return app::provisionBackend(context(still, stop.get_token()), "p-1", false, "");
    });
    // Waits for the first request before stopping, so the stop meets a provisioning that is under
    // way.
    for (int i = 0; i < 5000 && requestsTo(kProvisionPath).empty(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(requestsTo(kProvisionPath).size(), 1u);

    stop.request_stop();
    const bool ended = outcome.wait_for(5s) == std::future_status::ready;
    // A provisioning that ignored Stop still runs out at the deadline.
    if (!ended) still.advance(1h);
    // The clock is advanced before this check because a future from std::async blocks in its
    // destructor. Leaving the test while the loop still waited on a standing clock would hang the
    // run.
    ASSERT_TRUE(ended);
    const auto result = outcome.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), app::kProvisionStopped);
    EXPECT_EQ(requestsTo(kProvisionPath).size(), 1u);
}

TEST_F(ProvisioningTest, NeedsAnAccountToken) {
    const app::BackendContext signedOut{*service, http, clock, std::nullopt};
    const auto result = app::provisionBackend(signedOut, "p-1", false, "");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Lumra token yok");
    // The missing token is reported before anything is sent.
    EXPECT_TRUE(standIn.requests().empty());
}

}  // namespace
}  // namespace lumra::test

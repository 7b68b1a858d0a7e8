#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "app/pipeline/approval_polling.h"
#include "decisions_test.h"
#include "support/watched_clock.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using app::ApprovalOutcome;
using fakes::StandInOutcome;

class ApprovalPollingTest : public DecisionsFixture {
protected:
    static constexpr const char* kId = "d-7";

    // The pipeline must hold kId before polling starts, because a poll whose decision isn't the
    // current one ends without asking.
    void SetUp() override {
        DecisionsFixture::SetUp();
        pipeline.update([](app::PipelineState& state) {
            state.status = app::PipelineStatus::ReviewSpec;
            state.decisionClientId = kId;
        });
    }

    // The poll's thread uses the members of this fixture, so it has to end before they are
    // destroyed. A test that failed half-way leaves it waiting on a clock nobody moves; without
    // the stop request the wait here would hang. After get() the future is no longer valid and
    // there is nothing to wait for.
    void TearDown() override {
        stop.request_stop();
        if (outcome.valid()) outcome.wait();
    }

    void startPolling() {
        outcome = std::async(std::launch::async, [this] {
            return app::pollRemoteApproval(pipeline, decisions(), kId, stop.get_token(), clock);
        });
    }

    // Moves the clock one interval on at the poll's wait number `wait`
    // (counting from 1), once the poll has reached it.
    void nextInterval(int wait) {
        // Moving the clock before the poll has begun its wait would be lost: the wait would then
        // count from the later time and need a further interval.
        ASSERT_TRUE(eventually([&] { return clock.waits() >= wait; }));
        clock.advance(app::kApprovalPollInterval);
    }

    bool finished() { return outcome.wait_for(0s) == std::future_status::ready; }

    app::PipelineStore pipeline;
    WatchedClock clock;
    std::stop_source stop;
    std::future<ApprovalOutcome> outcome;
};

TEST_F(ApprovalPollingTest, AsksEveryIntervalUntilThePhoneAnswers) {
    standIn.answer("GET", decisionPath(kId), {fakes::decisionAnswer("pending"), fakes::decisionAnswer("approved")});
    startPolling();

    ASSERT_TRUE(eventually([&] { return clock.waits() >= 1; }));
    clock.advance(app::kApprovalPollInterval - 1ms);
    // Gives a question asked too early real time to arrive, so that the empty list below means
    // something.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(decisionRequests("GET").empty());
    clock.advance(1ms);
    ASSERT_TRUE(eventually([&] { return decisionRequests("GET").size() == 1; }));
    EXPECT_FALSE(finished());

    // The first answer was "pending", so the poll has gone into its second wait.
    nextInterval(2);
    ASSERT_TRUE(eventually([&] { return finished(); }));
    EXPECT_EQ(outcome.get(), ApprovalOutcome::Approved);
    EXPECT_EQ(decisionRequests("GET").size(), 2u);
}

TEST_F(ApprovalPollingTest, EndsOnEveryAnswerOfThePhone) {
    struct Case {
        std::vector<StandInOutcome> answers;
        ApprovalOutcome expected;
        std::size_t polls;
    };
    // A 503 is no answer: the poll goes on and gets "rejected" at the second question.
    const std::vector<Case> cases{
        {{StandInOutcome::json(503, {{"error", "busy"}}), fakes::decisionAnswer("rejected")},
         ApprovalOutcome::Rejected, 2},
        {{fakes::decisionAnswer("cancelled")}, ApprovalOutcome::Cancelled, 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Requests and waits add up over the whole test, so each case counts from where the last
        // one ended. The first uses waits 1 and 2, the second moves on at wait 3.
        const auto before = decisionRequests("GET").size();
        const int waitsBefore = clock.waits();
        standIn.answer("GET", decisionPath(kId), c.answers);
        startPolling();
        for (std::size_t poll = 1; poll <= c.polls; ++poll) nextInterval(waitsBefore + static_cast<int>(poll));
        ASSERT_TRUE(eventually([&] { return finished(); })) << i;
        EXPECT_EQ(outcome.get(), c.expected) << i;
        EXPECT_EQ(decisionRequests("GET").size() - before, c.polls) << i;
    }
}

TEST_F(ApprovalPollingTest, AWithdrawnDecisionEndsTheWaitWithoutAQuestion) {
    startPolling();
    ASSERT_TRUE(eventually([&] { return clock.waits() >= 1; }));
    // The poll sees the other id only when its wait is over, and must then end before it sends a
    // request.
    pipeline.update([](app::PipelineState& state) { state.decisionClientId = "d-8"; });
    const auto before = app::toJson(pipeline.get());
    int changes = 0;
    const auto counting = pipeline.subscribe([&](const app::PipelineState&) { ++changes; });

    clock.advance(app::kApprovalPollInterval);
    ASSERT_TRUE(eventually([&] { return finished(); }));
    EXPECT_EQ(outcome.get(), ApprovalOutcome::Ended);
    EXPECT_TRUE(decisionRequests("GET").empty());
    // Ending must not touch the pipeline, which by now belongs to decision d-8.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(app::toJson(pipeline.get()), before);
}

TEST_F(ApprovalPollingTest, ALateApprovalOfAWithdrawnDecisionIsDropped) {
    // The 300 ms delay leaves room to withdraw the decision while the request is under way. The id
    // therefore has to be checked again after the answer, or this approval would count.
    standIn.answer("GET", decisionPath(kId), StandInOutcome::json(200, {{"status", "approved"}}, 300ms));
    startPolling();
    nextInterval(1);
    ASSERT_TRUE(eventually([&] { return decisionRequests("GET").size() == 1; }));
    pipeline.update([](app::PipelineState& state) { state.decisionClientId.reset(); });

    ASSERT_TRUE(eventually([&] { return finished(); }));
    EXPECT_EQ(outcome.get(), ApprovalOutcome::Ended);
}

TEST_F(ApprovalPollingTest, StoppingEndsTheWaitAtOnce) {
    startPolling();
    ASSERT_TRUE(eventually([&] { return clock.waits() >= 1; }));
    // The clock stands still here, so the stop token itself has to wake the wait.
    stop.request_stop();
    ASSERT_TRUE(eventually([&] { return finished(); }));
    EXPECT_EQ(outcome.get(), ApprovalOutcome::Ended);
    EXPECT_TRUE(decisionRequests("GET").empty());
}

}  // namespace
}  // namespace lumra::test

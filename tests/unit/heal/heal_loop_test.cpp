// The automatic repair loop on a clock the test moves, with its ports faked:
// when it checks, what it needs before it starts a repair, and what it
// remembers between checks.

#include "app/product/heal/heal_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "support/manual_clock.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;

// Waits in real time for a condition the loop's thread makes true.
bool eventually(const std::function<bool()>& condition) {
    // Up to 2000 tries with a pause of 1 ms give the other thread at least two seconds. The call
    // after the loop catches a condition that came true during the last pause.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

// Builds a loop whose ports read and write the members below. A test sets those members, moves the
// clock by hand and then counts what was fetched and repaired.
class HealLoopTest : public ::testing::Test {
protected:
    ~HealLoopTest() override {
        // The loop stops first so that it posts no further work, and only then can the list of
        // threads be walked. Destroying a std::thread that was not joined would end the program.
        loop_.stop();
        for (auto& thread : posted_) thread.join();
    }

    app::HealLoopPorts ports() {
        return {
            .authReady = [this] { return authReady_.load(); },
            .subject =
                [this] {
                    std::lock_guard lock(mutex_);
                    return subject_;
                },
            .fetchMetrics =
                [this](const std::string& id) -> Result<app::BackendMetrics> {
                    std::lock_guard lock(mutex_);
                    fetched_.push_back(id);
                    // Runs with mutex_ held, so the hook may change subject_ directly but must not
                    // lock the mutex again. It acts between the loop's first look at the subject
                    // and its decision after the fetch.
                    if (duringFetch_) duringFetch_();
                    if (!metricsOk_) return fail("Metrikler alınamadı (500)");
                    app::BackendMetrics metrics;
                    metrics.errors = errors_;
                    // The id was added above, so the first message becomes "boom1", the next
                    // "boom2". This needs errors_ to hold at least one group.
                    if (freshMessages_) metrics.errors->front().message += std::to_string(fetched_.size());
                    return metrics;
                },
            .handled = [](const std::string&) { return std::set<std::string, std::less<>>{}; },
            .language = [this] { return language_; },
            .heal =
                [this](const app::RepairPlan& plan, std::string_view language) {
                    // Waits before taking the mutex. A repair held with the mutex locked would
                    // also block fetched() and the ports of a second check.
                    if (holdHeal_) holdHeal_->wait();
                    std::lock_guard lock(mutex_);
                    // Recorded whatever the answer is, so healed() counts attempts, including
                    // those reported as not started.
                    healed_.push_back({plan, std::string(language)});
                    return healStarts_;
                },
            .post = [this](std::function<void()> work) {
                auto counted = [this, work = std::move(work)] {
                    work();
                    // Counted after the work, so a test that sees the new number knows that the
                    // fetch and repair of that check are over.
                    ++checks_;
                };
                // Normally the check runs on the thread that posts it, which gets no further until
                // it ends. With postAside_ each check has a thread of its own, so two can overlap.
                if (!postAside_) return counted();
                std::lock_guard lock(mutex_);
                posted_.emplace_back(std::move(counted));
            },
        };
    }

    // Moves the clock and waits for the check that falls due to end.
    void checkAfter(std::chrono::milliseconds wait) {
        // Read before the clock moves, otherwise the check could end first and the wait would miss
        // it. A failed ASSERT below leaves only this helper, not the calling test.
        const int before = checks_;
        clock_.advance(wait);
        ASSERT_TRUE(eventually([&] { return checks_ > before; })) << "no check after " << wait.count() << " ms";
    }
    void startAndFirstCheck() {
        loop_.start();
        checkAfter(app::kHealFirstCheck);
    }

    std::size_t healed() {
        std::lock_guard lock(mutex_);
        return healed_.size();
    }
    std::size_t fetched() {
        std::lock_guard lock(mutex_);
        return fetched_.size();
    }

    ManualClock clock_;
    std::mutex mutex_;
    std::atomic<int> checks_ = 0;  // ended
    std::atomic<bool> authReady_ = true;
    // A finished product with a backend and no running job, the state in which a repair may start.
    app::HealSubject subject_{"prod-1", true, true, false};
    bool metricsOk_ = true;
    bool freshMessages_ = false;  // every fetch logs a new message, so a new plan
    std::function<void()> duringFetch_;
    std::optional<std::vector<app::ErrorGroup>> errors_ = std::vector<app::ErrorGroup>{{"checkout", "boom", 5}};
    std::string language_ = "en-US";
    bool healStarts_ = true;
    // Null lets repairs run straight through. Otherwise it points to a future owned by the test,
    // which has to outlive the held repair.
    std::shared_future<void>* holdHeal_ = nullptr;
    bool postAside_ = false;  // checks run on threads of their own
    std::vector<std::thread> posted_;
    std::vector<std::pair<app::RepairPlan, std::string>> healed_;
    std::vector<std::string> fetched_;
    // Declared last, because its ports use the members above, which must exist before it and
    // outlive it.
    app::HealLoop loop_{ports(), clock_};
};

TEST_F(HealLoopTest, ChecksAfterTwentySecondsThenEveryTenMinutesAndSoonAfterAnotherProductIsDone) {
    authReady_ = false;  // the checks are counted, nothing is fetched
    loop_.start();
    clock_.advance(19s);
    // A pause in real time gives the loop's thread the chance to run a check too early, while the
    // manual clock stands still.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(checks_, 0);
    checkAfter(1s);
    EXPECT_EQ(checks_, 1);

    // 599 s after the first check nothing may run yet; one more second completes the 600.
    clock_.advance(599s);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(checks_, 1);
    checkAfter(1s);

    // Another product reaches its finished screen: the pending check moves.
    loop_.pipelineChanged("prod-2", true);
    checkAfter(app::kHealAfterOpen);
    EXPECT_EQ(checks_, 3);
    // The same product again, or one that is not done, moves nothing.
    loop_.pipelineChanged("prod-2", false);
    loop_.pipelineChanged("prod-2", true);
    loop_.pipelineChanged("prod-3", false);
    // These 10 s and the 590 s below make up the full 600 s since the third check, so none of the
    // three calls brought the next one forward.
    clock_.advance(10s);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(checks_, 3);
    checkAfter(590s);
    EXPECT_EQ(checks_, 4);
    EXPECT_EQ(fetched(), 0u);
}

TEST_F(HealLoopTest, ACheapPlanStartsOnItsOwnInTheInterfaceLanguage) {
    startAndFirstCheck();
    ASSERT_EQ(healed(), 1u);
    EXPECT_EQ(healed_[0].first.targets, (std::vector<app::ErrorGroup>{{"checkout", "boom", 5}}));
    // The region is dropped, so "en-US" repairs in "en". A language without a prompt of its own,
    // such as "de" below, falls back to "tr".
    EXPECT_EQ(healed_[0].second, "en");

    language_ = "de";
    // Without a new message the plan would be the same as ten minutes ago and would not be tried
    // again yet.
    freshMessages_ = true;
    checkAfter(app::kHealCheckInterval);
    ASSERT_EQ(healed(), 2u);
    EXPECT_EQ(healed_[1].second, "tr");
}

TEST_F(HealLoopTest, NothingStartsUnlessEveryConditionHolds) {
    // Each row breaks one condition in a state that would otherwise start a repair. The flag
    // fetches tells whether the loop gives up before or only after reading the metrics.
    const struct {
        const char* what;
        std::function<void()> change;
        bool fetches;
    } cases[] = {
        {"signed out", [this] { authReady_ = false; }, false},
        {"no product", [this] { subject_.productId.reset(); }, false},
        {"not done", [this] { subject_.done = false; }, false},
        {"no backend", [this] { subject_.hasBackend = false; }, false},
        {"a job runs", [this] { subject_.jobRuns = true; }, false},
        {"metrics fail", [this] { metricsOk_ = false; }, true},
        {"no error list", [this] { errors_.reset(); }, true},
        {"seen twice only", [this] { errors_ = std::vector<app::ErrorGroup>{{"a", "b", 2}}; }, true},
        {"a larger plan is offered instead",
         [this] { errors_ = std::vector<app::ErrorGroup>{{"a", "b", 5}, {"c", "d", 4}}; }, true},
        {"another product opened meanwhile",
         [this] { duringFetch_ = [this] { subject_.productId = "prod-2"; }; }, true},
        {"a job started meanwhile", [this] { duringFetch_ = [this] { subject_.jobRuns = true; }; },
         true},
    };
    std::size_t fetches = 0;
    loop_.start();
    bool first = true;
    for (const auto& row : cases) {
        // No lock is taken for the reset: the previous check has ended, and the next is not due
        // until the clock moves.
        authReady_ = true;
        subject_ = {"prod-1", true, true, false};
        metricsOk_ = true;
        errors_ = std::vector<app::ErrorGroup>{{"checkout", "boom", 5}};
        duringFetch_ = {};
        row.change();
        // The exchange gives true once, so the first row waits for the first check and later rows
        // for the regular interval.
        checkAfter(std::exchange(first, false) ? app::kHealFirstCheck : app::kHealCheckInterval);
        // A running total, because the list of fetches grows across all rows.
        fetches += row.fetches ? 1 : 0;
        EXPECT_EQ(fetched(), fetches) << row.what;
        EXPECT_EQ(healed(), 0u) << row.what;
    }
}

TEST_F(HealLoopTest, TheSamePlanWaitsHalfAnHourAndAFourthRepairWaitsForTheHour) {
    // Same errors every time: tried at 20 s, not at 620, 1220 s; again at 1820 s.
    startAndFirstCheck();
    checkAfter(app::kHealCheckInterval);
    checkAfter(app::kHealCheckInterval);
    EXPECT_EQ(healed(), 1u);
    // At 1220 s the first try was 1200 s ago, too recent. At 1820 s exactly 1800 s have passed,
    // and that is enough.
    checkAfter(app::kHealCheckInterval);
    EXPECT_EQ(healed(), 2u);
}

TEST_F(HealLoopTest, AtMostThreeRepairsOfAProductStartInAnHour) {
    // A new plan at every check keeps the half-hour wait for the same plan out of the way, so only
    // the hourly limit is at work.
    freshMessages_ = true;
    startAndFirstCheck();  // 20 s
    for (int i = 0; i < 4; ++i) checkAfter(app::kHealCheckInterval);  // 620 … 2420 s
    EXPECT_EQ(healed(), 3u);
    EXPECT_EQ(fetched(), 3u);  // the fourth and fifth stopped before reading the metrics
    checkAfter(app::kHealCheckInterval);  // 3020 s
    // The repairs started at 20, 620 and 1220 s. At 3020 s the oldest is 3000 s old and still
    // counts towards the three.
    EXPECT_EQ(healed(), 3u);
    checkAfter(app::kHealCheckInterval);  // 3620 s: the first is an hour old
    EXPECT_EQ(healed(), 4u);
}

TEST_F(HealLoopTest, ARepairThatDidNotStartIsNotCounted) {
    healStarts_ = false;
    freshMessages_ = true;
    startAndFirstCheck();
    for (int i = 0; i < 3; ++i) checkAfter(app::kHealCheckInterval);
    // The attempts come at 20, 620, 1220 and 1820 s. Had they counted as repairs, the limit of
    // three an hour would have stopped the fourth.
    EXPECT_EQ(healed(), 4u);
}

TEST_F(HealLoopTest, ACheckDoesNothingWhileAnotherRuns) {
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    holdHeal_ = &held;
    // On the loop's own thread the held repair would keep any second check from being posted.
    postAside_ = true;
    freshMessages_ = true;
    loop_.start();
    clock_.advance(app::kHealFirstCheck);
    // The first check has read the metrics and is heading for the held repair. checks_ cannot show
    // this, as it counts only checks that have ended.
    ASSERT_TRUE(eventually([&] { return fetched() == 1; }));
    // Due while the first one still repairs: it ends at once.
    checkAfter(app::kHealCheckInterval);
    EXPECT_EQ(fetched(), 1u);
    release.set_value();
    // One for the check that gave up at once, one for the check that was held.
    ASSERT_TRUE(eventually([&] { return checks_ == 2; }));
    EXPECT_EQ(healed(), 1u);
    // The next check repairs again, so the end of the held one cleared the way.
    checkAfter(app::kHealCheckInterval);
    EXPECT_EQ(healed(), 2u);
}

}  // namespace
}  // namespace lumra::test

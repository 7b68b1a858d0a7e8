// The help assistant's conversation: one question at a time, the answer or the
// failure line, a time limit on the replaceable clock, and a close that ends
// the run and drops its answer.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/product/assistant/help_assistant.h"
#include "support/manual_clock.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;

// An agent that answers when the test says so, or fails as soon as its run is
// stopped, the way the real runner ends a stopped run.
class FakeAgent {
public:
    // Blocks its worker thread until the test supplies a reply or the run's stop token fires. The
    // options are recorded and announced first, so waitForStart can return while the run is still
    // waiting.
    RunResult run(const AgentRunOptions& options) {
        std::unique_lock lock(mutex_);
        started_.push_back(options);
        changed_.notify_all();
        changed_.wait(lock, [&] { return reply_.has_value() || options.stop.stop_requested(); });
        // Stop is checked before the reply, so a stopped run fails even if a reply is ready. The
        // new count is announced for waitForStop.
        if (options.stop.stop_requested()) {
            ++stopped_;
            changed_.notify_all();
            return RunResult{.ok = false, .error = "claude-run-error"};
        }
        RunResult result{.ok = true, .text = *reply_};
        // Used up here, so the next run waits for a reply of its own.
        reply_.reset();
        return result;
    }

    // The text is kept until a run takes it, so it may be set before that run starts waiting.
    void reply(std::string text) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(text);
        changed_.notify_all();
    }

    // Bounded waits: a fault shows as a failed expectation, not a hang.
    bool waitForStart(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return started_.size() >= count; });
    }
    bool waitForStop(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return stopped_ >= count; });
    }
    // Returns a copy taken under the lock, since another run may grow the vector meanwhile. at
    // throws for a run that has not started, so call waitForStart first.
    AgentRunOptions started(std::size_t index) {
        std::lock_guard lock(mutex_);
        return started_.at(index);
    }

    // Wakes runs that wait on their stop token: a stop callback would be
    // neater, but polling keeps the fake small.
    void nudge() {
        // Taking the lock matters: without it the notification could fall between a run's check of
        // its stop token and its going to sleep, and be lost.
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AgentRunOptions> started_;
    std::optional<std::string> reply_;
    int stopped_ = 0;
};

class HelpAssistantTest : public ::testing::Test {
protected:
    HelpAssistantTest()
        : assistant(AssistantPorts{[this] { return situation; },
                                   [this](const AgentRunOptions& options) {
                                       // Turns a stop request into a wake-up, as the condition
                                       // variable does not watch the token. If stop was requested
                                       // already, the callback runs right here, before run takes
                                       // the mutex.
                                       std::stop_callback wake(options.stop, [this] { agent.nudge(); });
                                       return agent.run(options);
                                   },
                                   [this](std::function<void()> work) { workers.emplace_back(std::move(work)); }},
                    clock) {
        situation.folder = "/home/a/LumraProjects/kafe";
        situation.offered = true;
        situation.language = "en";
        situation.context.published = false;
    }

    ~HelpAssistantTest() override {
        // close comes first: it stops a run still waiting for a reply, which would otherwise keep
        // join from returning.
        assistant.close();
        for (auto& worker : workers) worker.join();
    }

    // Waits (bounded) until the store shows no question under way.
    bool settled() {
        // 10'000 tries with 1 ms sleeps give at least ten seconds before this gives up.
        for (int i = 0; i < 10'000; ++i) {
            if (!assistant.store().get().waiting) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Read through the assistant's first port, so a test changes it here and then calls refresh.
    AssistantSituation situation;
    test::ManualClock clock;
    FakeAgent agent;
    std::vector<std::thread> workers;
    // Declared last because its ports use the members above: they are built before it and
    // destroyed after it.
    HelpAssistant assistant;
};

TEST_F(HelpAssistantTest, AnswersOneQuestionAtATimeReadOnlyInTheProductFolder) {
    assistant.refresh();
    EXPECT_TRUE(assistant.store().get().offered);
    EXPECT_EQ(assistant.store().get().suggestions.front(), "build.assistant.suggest.publish");
    assistant.ask("ignored: the panel is closed");
    assistant.open();
    // Of the three questions from here on, the blank one and the one asked during a run leave no
    // entry, so the count checked below is 1.
    assistant.ask("   ");
    assistant.ask("  How do I put my product live?  ");
    assistant.ask("a second question while the first runs");
    ASSERT_TRUE(agent.waitForStart(1));

    const auto options = agent.started(0);
    EXPECT_EQ(options.cwd, *situation.folder);
    EXPECT_EQ(options.scope, RunScope::ReadOnly);
    EXPECT_EQ(options.maxTurns, 3);
    EXPECT_EQ(options.model, "claude-opus-5");
    EXPECT_NE(options.prompt.find("Live: not live"), std::string::npos);
    // The newline right before the first word shows that the question was trimmed and starts its
    // own line.
    EXPECT_NE(options.prompt.find("\nHow do I put my product live?"), std::string::npos);
    EXPECT_TRUE(assistant.store().get().waiting);
    assistant.clear();  // not while waiting
    EXPECT_EQ(assistant.store().get().entries.size(), 1u);

    agent.reply(R"(Sure: {"answer": "Press publish.", "next": "publish"})");
    ASSERT_TRUE(settled());
    const auto entries = assistant.store().get().entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (AssistantEntry{AssistantWho::User, "How do I put my product live?", false}));
    EXPECT_EQ(entries[1], (AssistantEntry{AssistantWho::Assistant, "Press publish.", false, AssistantStep::Publish}));

    // A technical answer shows the failure line and keeps the question.
    assistant.ask("Where is the heading?");
    ASSERT_TRUE(agent.waitForStart(2));
    // The answer names a source file, so it is refused and its iterate step goes with it: the
    // entry ends with None. Its text is then a message key, which the true flag marks.
    agent.reply(R"({"answer": "Edit src/App.tsx.", "next": "iterate"})");
    ASSERT_TRUE(settled());
    const auto after = assistant.store().get().entries;
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].text, "Where is the heading?");
    EXPECT_EQ(after[3], (AssistantEntry{AssistantWho::Assistant, "build.assistant.failed", true, AssistantStep::None}));
}

TEST_F(HelpAssistantTest, ATimedOutRunFailsAndKeepsTheQuestion) {
    assistant.open();
    assistant.ask("Why isn't my product opening?");
    ASSERT_TRUE(agent.waitForStart(1));
    // One second short of the limit; the 2 s added below take the clock one second past it.
    clock.advance(kAssistantTimeLimit - 1s);
    // Real time for the assistant to react, in case it wrongly took the limit as reached.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(assistant.store().get().waiting) << "still within the time limit";
    clock.advance(2s);
    ASSERT_TRUE(agent.waitForStop(1)) << "the run is ended at the time limit";
    ASSERT_TRUE(settled());
    const auto entries = assistant.store().get().entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Why isn't my product opening?");
    EXPECT_EQ(entries[1].text, "build.assistant.failed");
    EXPECT_TRUE(entries[1].textKey);
}

TEST_F(HelpAssistantTest, CloseEndsTheRunAndDropsItsAnswer) {
    assistant.open();
    assistant.ask("Why isn't my change showing on the site?");
    ASSERT_TRUE(agent.waitForStart(1));
    assistant.close();
    ASSERT_TRUE(agent.waitForStop(1)) << "the run is ended at once";
    // Joining first makes sure the stopped run has handed back its result, so the checks below
    // would catch an answer added late.
    for (auto& worker : workers) worker.join();
    // The fixture's destructor joins what is left in workers, and joining a thread twice throws.
    workers.clear();
    const auto state = assistant.store().get();
    EXPECT_FALSE(state.open);
    EXPECT_FALSE(state.waiting);
    EXPECT_TRUE(state.entries.empty());

    // Opened again, the panel starts an empty conversation and takes questions.
    assistant.open();
    assistant.ask("I want to add something — how do I describe it?");
    // The fake's run count goes on across close, so this is the second run.
    ASSERT_TRUE(agent.waitForStart(2));
    agent.reply(R"({"answer": "Tell Lumra in one sentence what to add.", "next": "iterate"})");
    ASSERT_TRUE(settled());
    EXPECT_EQ(assistant.store().get().entries.size(), 2u);
}

TEST_F(HelpAssistantTest, AnotherProductClosesThePanelAndNoFolderTakesNoQuestion) {
    assistant.open();
    assistant.ask("first question");
    ASSERT_TRUE(agent.waitForStart(1));
    situation.folder = "/home/a/LumraProjects/other";
    // refresh finds that the folder is no longer the one the conversation belongs to, closes the
    // panel and stops the run.
    assistant.refresh();
    ASSERT_TRUE(agent.waitForStop(1));
    EXPECT_FALSE(assistant.store().get().open);

    situation.folder.reset();
    situation.offered = false;
    assistant.refresh();
    assistant.open();
    // Without a folder the panel still opens, to show noProject, but a question adds no entry.
    assistant.ask("no folder");
    const auto state = assistant.store().get();
    EXPECT_TRUE(state.open);
    EXPECT_TRUE(state.noProject);
    EXPECT_FALSE(state.offered);
    EXPECT_TRUE(state.entries.empty());
}

}  // namespace
}  // namespace lumra::app

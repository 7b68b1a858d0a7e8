/*
 * Drives the phone notes watcher through ports that record its calls and a clock the tests move by
 * hand. A poll fetches notes for the watched product, shows the ordinary ones and starts commands
 * once the product is done. The outcome of a change then decides whether a note is marked handled
 * and answered or kept for another try. The watcher works on its own thread, so the recorded calls
 * share one mutex and the tests wait for the clock's wait count before they look.
 */
#include "app/product/changes/phone_notes_watcher.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/watched_clock.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using app::ChangeOutcome;
using app::PhoneNote;
using app::PhoneReply;
using app::ShownPhoneNote;
using Reply = std::pair<std::string, PhoneReply>;
using OutcomeCallback = std::function<void(ChangeOutcome)>;

// The cloud service and the pipeline as the watcher sees them. A change's
// outcome is the next one queued (Started when none is), given at once;
// with `holdOutcomes` it waits in `pending` for the test to give it.
class PhoneNotesTest : public ::testing::Test {
protected:
    app::PhoneNotesPorts ports() {
        return {
            .fetch =
                [this](const std::string& clientId) {
                    std::lock_guard lock(mutex);
                    fetchedIds.push_back(clientId);
                    return served;
                },
            .markHandled =
                [this](const std::string& noteId) {
                    std::lock_guard lock(mutex);
                    marked.push_back(noteId);
                },
            .reply =
                [this](const std::string& clientId, PhoneReply reply) {
                    std::lock_guard lock(mutex);
                    replies.emplace_back(clientId, reply);
                },
            .isDone =
                [this] {
                    std::lock_guard lock(mutex);
                    return done;
                },
            .startChange =
                [this](const std::string& text, OutcomeCallback onOutcome) {
                    // A unique_lock, unlike the guards in the other ports, can be released before
                    // the outcome is given.
                    std::unique_lock lock(mutex);
                    started.push_back(text);
                    if (holdOutcomes) {
                        pending.push_back(std::move(onOutcome));
                        return;
                    }
                    ChangeOutcome outcome = ChangeOutcome::Started;
                    if (!outcomes.empty()) {
                        outcome = outcomes.front();
                        outcomes.pop_front();
                    }
                    // The callback leads back into markHandled and reply, which take this same
                    // mutex. Calling it with the lock held would deadlock, as std::mutex is not
                    // recursive.
                    lock.unlock();
                    onOutcome(outcome);
                },
        };
    }

    // Returns a copy made under the lock, so the caller can inspect it while the watcher goes on
    // recording.
    template <class T>
    T read(const T& field) {
        std::lock_guard lock(mutex);
        return field;
    }

    std::size_t fetches() { return read(fetchedIds).size(); }
    std::vector<ShownPhoneNote> shown() { return watcher.store().get().notes; }

    // Moves the clock one interval on once the watcher waits after poll
    // number `poll`, and waits for the next poll to end.
    void nextPoll(int poll) {
        // The watcher has to be waiting before the clock moves, otherwise the step could pass
        // before there is a wait to end. The higher count afterwards shows that the following poll
        // is over and its effects can be checked.
        ASSERT_TRUE(eventually([&] { return clock.waits() >= poll; }));
        clock.advance(app::kPhoneNotesPollInterval);
        ASSERT_TRUE(eventually([&] { return clock.waits() >= poll + 1; }));
    }

    // Guards the recorded calls and the settings below, which the ports use from the watcher's
    // thread. Tests set `served` and `outcomes` without it before they call watch, when no poll is
    // running yet.
    std::mutex mutex;
    std::vector<PhoneNote> served;
    std::vector<std::string> fetchedIds;
    std::vector<std::string> marked;
    std::vector<Reply> replies;
    bool done = true;
    std::vector<std::string> started;
    std::deque<ChangeOutcome> outcomes;
    bool holdOutcomes = false;
    std::vector<OutcomeCallback> pending;

    WatchedClock clock;
    // Declared last, so it is built after the fields its ports use and destroyed before them. The
    // ports capture `this`, which is why those fields and the clock must outlive it.
    app::PhoneNotesWatcher watcher{ports(), clock};
};

// The middle value tells a command, which the watcher starts by itself, from a note that is only
// shown to the user.
const PhoneNote kCommand{"c1", true, "make the header green"};
const PhoneNote kNote{"n1", false, "the logo looks blurry"};

TEST_F(PhoneNotesTest, ACommandSeenByTwoPollsStartsOnce) {
    served = {kCommand};
    holdOutcomes = true;
    watcher.watch("p1");
    nextPoll(1);  // the service still lists it: the outcome has not come yet
    EXPECT_EQ(read(started), (std::vector<std::string>{kCommand.text}));
    // Nothing is marked while the outcome is open, or a change that is refused later would already
    // be lost to the service.
    EXPECT_TRUE(read(marked).empty());

    // The preflight ends on another thread.
    std::thread([callback = read(pending).at(0)] { callback(ChangeOutcome::Started); }).join();
    // `served` still lists c1, since marking does not remove it here. The watcher must itself
    // remember that the command was started.
    nextPoll(2);
    EXPECT_EQ(read(started).size(), 1u);
    EXPECT_EQ(read(marked), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(read(replies), (std::vector<Reply>{{"p1", PhoneReply::Applied}}));
}

TEST_F(PhoneNotesTest, ARefusalThatMayPassIsTriedAgainAtTheNextPoll) {
    served = {kCommand};
    // Two refusals for polls one and two; the queue is then empty, so the third poll gets Started.
    // Hence two starts after nextPoll(1) and three after nextPoll(2), and only the last leaves a
    // mark and a reply.
    outcomes = {ChangeOutcome::Busy, ChangeOutcome::NoNode};
    watcher.watch("p1");
    nextPoll(1);
    EXPECT_EQ(read(started).size(), 2u);
    EXPECT_TRUE(read(marked).empty());
    EXPECT_TRUE(read(replies).empty());
    nextPoll(2);
    EXPECT_EQ(read(started).size(), 3u);
    EXPECT_EQ(read(marked), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(read(replies), (std::vector<Reply>{{"p1", PhoneReply::Applied}}));
}

TEST_F(PhoneNotesTest, ABlockedCommandIsDismissedAndNotTriedAgain) {
    served = {kCommand};
    outcomes = {ChangeOutcome::AupBlocked};
    watcher.watch("p1");
    // The command is still listed and the queue is now empty, so a second try would be recorded
    // and would succeed. One start therefore proves that it was not tried again.
    nextPoll(1);
    EXPECT_EQ(read(started).size(), 1u);
    EXPECT_EQ(read(marked), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(read(replies), (std::vector<Reply>{{"p1", PhoneReply::Dismissed}}));
}

TEST_F(PhoneNotesTest, OtherNotesAreShownAndCommandsWaitForTheFinishedProduct) {
    served = {kNote, kCommand};
    done = false;
    watcher.watch("p1");
    ASSERT_TRUE(eventually([&] { return clock.waits() >= 1; }));
    // The command is absent from the store although it cannot start yet; it waits without being
    // shown.
    EXPECT_EQ(watcher.store().snapshot(),
              (nlohmann::json{{"notes", {{{"id", "n1"}, {"text", "the logo looks blurry"}}}}}));
    EXPECT_TRUE(read(started).empty());

    {
        std::lock_guard lock(mutex);
        done = true;
    }
    nextPoll(1);
    EXPECT_EQ(read(started), (std::vector<std::string>{kCommand.text}));
}

TEST_F(PhoneNotesTest, PollsEveryTwentySecondsWhileTheSameProductIsWatched) {
    watcher.watch("p1");
    ASSERT_TRUE(eventually([&] { return clock.waits() >= 1; }));
    // Watching the same product again must neither poll at once nor restart the interval, as the
    // next steps show.
    watcher.watch("p1");
    clock.advance(app::kPhoneNotesPollInterval - 1s);
    // Real time, to let a poll that comes too early show itself. A missing poll has no event to
    // wait for.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(fetches(), 1u);
    clock.advance(1s);
    ASSERT_TRUE(eventually([&] { return fetches() == 2; }));

    served = {kNote};
    watcher.watch("p2");  // polled at once
    ASSERT_TRUE(eventually([&] { return shown().size() == 1; }));
    EXPECT_EQ(read(fetchedIds), (std::vector<std::string>{"p1", "p1", "p2"}));

    watcher.watch(std::nullopt);
    // Checked without waiting: the notes have to be gone by the time watch returns.
    EXPECT_TRUE(shown().empty());
    clock.advance(2 * app::kPhoneNotesPollInterval);
    std::this_thread::sleep_for(30ms);
    // The two polls for p1 and the one for p2; two more intervals have added none.
    EXPECT_EQ(fetches(), 3u);
}

TEST_F(PhoneNotesTest, AChangeStartedByAPollMayStopTheWatching) {
    // Once a change runs the product is no longer finished, so whoever
    // watches the pipeline stops the watching, possibly from within the port.
    served = {kCommand};
    app::PhoneNotesPorts inner = ports();
    std::optional<app::PhoneNotesWatcher> own;
    own.emplace(app::PhoneNotesPorts{
                    .fetch = inner.fetch,
                    .markHandled = inner.markHandled,
                    .reply = inner.reply,
                    .isDone = inner.isDone,
                    .startChange =
                        [&, start = inner.startChange](const std::string& text, OutcomeCallback onOutcome) {
                            // Runs inside the poll that is starting the change. A watcher that
                            // held its own lock across the port call, or waited here for that poll
                            // to end, would hang.
                            own->watch(std::nullopt);
                            start(text, std::move(onOutcome));
                        },
                },
                clock);
    own->watch("p1");
    // The outcome must still be answered although the watching stopped before it came.
    ASSERT_TRUE(eventually([&] { return read(replies).size() == 1; }));
    own.reset();
    EXPECT_EQ(read(started).size(), 1u);
}

TEST_F(PhoneNotesTest, TheUserAppliesOrDismissesShownNotes) {
    served = {kNote, {"n2", false, "add a FAQ"}, {"n3", false, "nothing violent"}};
    // Used up in the order of the apply calls below: n1 is busy, n1 starts on the second try, and
    // n3 is blocked. Dismissing n2 starts no change and takes none.
    outcomes = {ChangeOutcome::Busy, ChangeOutcome::Started, ChangeOutcome::AupBlocked};
    watcher.watch("p1");
    ASSERT_TRUE(eventually([&] { return shown().size() == 3; }));

    std::vector<ChangeOutcome> told;
    // The port gives its outcome at once, so `told` is filled before apply returns and needs no
    // lock.
    const auto tell = [&](ChangeOutcome outcome) { told.push_back(outcome); };
    watcher.apply("n1", tell);  // busy: stays
    EXPECT_EQ(shown().size(), 3u);
    EXPECT_TRUE(read(replies).empty());
    watcher.apply("n1", tell);
    watcher.apply("n3", tell);
    watcher.dismiss("n2");
    EXPECT_EQ(told, (std::vector<ChangeOutcome>{ChangeOutcome::Busy, ChangeOutcome::Started, ChangeOutcome::AupBlocked}));
    EXPECT_EQ(read(started), (std::vector<std::string>{kNote.text, kNote.text, "nothing violent"}));
    // The busy attempt left no mark. A blocked note is answered as Dismissed, just like the one
    // the user dismissed.
    EXPECT_EQ(read(marked), (std::vector<std::string>{"n1", "n3", "n2"}));
    EXPECT_EQ(read(replies), (std::vector<Reply>{{"p1", PhoneReply::Applied},
                                                 {"p1", PhoneReply::Dismissed},
                                                 {"p1", PhoneReply::Dismissed}}));
    EXPECT_TRUE(shown().empty());

    nextPoll(1);  // the service has not caught up yet: still nothing shown
    EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace lumra::test

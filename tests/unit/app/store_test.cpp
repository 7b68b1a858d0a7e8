/*
 * Exercises Store with a small state of its own, then UiFlagsStore with the flags of the account,
 * discover and support panels. Changes go in through update, and subscribers hear the resulting
 * states in the order the changes were made, even when eight threads write at once or a subscriber
 * changes the store while being told. A subscription lasts until its handle is reset, and the
 * handle may outlive the store. The threaded tests join their threads by closing a block before
 * they look at results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/foundation/store.h"
#include "app/foundation/ui_flags_store.h"

namespace lumra::app {
namespace {

struct Tally {
    int count = 0;
    std::vector<int> history;
};

// Leaves history out, so the snapshot compared further down holds count alone.
Json toJson(const Tally& state) { return {{"count", state.count}}; }

TEST(Store, ConcurrentUpdatesAreAtomicAndEveryChangeReachesSubscribersInOrder) {
    Store<Tally> store;
    std::vector<int> seen;  // only the delivering thread appends, one at a time
    auto subscription = store.subscribe([&](const Tally& state) {
        std::this_thread::yield();  // widens the window in which a second deliverer would overtake
        seen.push_back(state.count);
    });

    constexpr int kThreads = 8;
    constexpr int kUpdates = 500;
    {
        // The jthreads join when this vector leaves its block, so the checks below run after all 8
        // * 500 = 4000 updates.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kUpdates; ++i) {
                    // A read-modify-write that loses counts unless it is atomic.
                    store.update([](Tally& state) {
                        state.count += 1;
                        state.history.push_back(state.count);
                    });
                }
            });
        }
    }

    const Tally final = store.get();
    EXPECT_EQ(final.count, kThreads * kUpdates);
    ASSERT_EQ(final.history.size(), static_cast<std::size_t>(kThreads * kUpdates));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kUpdates));
    // Update number i + 1 leaves count at i + 1, so a lost, repeated or overtaken notification
    // shows up here as a mismatch.
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int>(i) + 1);
}

TEST(Store, SubscribersMayReadAndChangeTheStore) {
    Store<Tally> store;
    std::vector<int> seen;
    // Keeps counting up to 3 from inside its own notifications; the reader,
    // told after it, must still see the changes in their order.
    auto chaser = store.subscribe([&](const Tally& state) {
        // The first update delivers 1, which makes the chaser write 2; hearing 2 it writes 3, and
        // at 3 it stops. Without the limit it would go on notifying itself.
        if (state.count < 3) store.update([](Tally& next) { next.count += 1; });
    });
    auto reader = store.subscribe([&](const Tally& state) {
        // The store may already be ahead of the state being delivered, so this asks for at least,
        // not equal.
        EXPECT_GE(store.get().count, state.count);
        seen.push_back(state.count);
    });

    store.update([](Tally& state) { state.count = 1; });

    EXPECT_EQ(store.get().count, 3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(Store, CheckAndWriteHappenInOneUpdate) {
    Store<Tally> store;
    std::atomic<int> winners = 0;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                // The lambda's result comes back through update. Splitting this into a get and a
                // later update would let several threads see 0 and all win.
                const bool won = store.update([](Tally& state) {
                    if (state.count != 0) return false;
                    state.count = 1;
                    return true;
                });
                if (won) ++winners;
            });
        }
    }
    EXPECT_EQ(winners, 1);
}

TEST(Store, DetachedSubscribersHearNothingAndMayOutliveTheStore) {
    int calls = 0;
    // Declared outside the block so that it is still held when the store is destroyed.
    Subscription kept;
    {
        Store<Tally> store;
        auto detached = store.subscribe([&](const Tally&) { ++calls; });
        kept = store.subscribe([&](const Tally&) { ++calls; });
        store.update([](Tally& state) { state.count = 1; });
        detached.reset();
        store.update([](Tally& state) { state.count = 2; });
        EXPECT_EQ(store.snapshot(), (Json{{"count", 2}}));
    }
    // The first update reaches both subscribers, the second only kept: 2 + 1 = 3.
    EXPECT_EQ(calls, 3);
    kept.reset();  // the store is gone
}

TEST(UiFlagsStore, SupportPanelOpensWithWhatTheUserSawAndClosesClean) {
    UiFlagsStore flags;
    EXPECT_EQ(flags.snapshot(), (Json{{"accountOpen", false},
                                      {"discoverOpen", false},
                                      {"supportOpen", false},
                                      {"supportSeen", nullptr},
                                      {"supportAnchor", ""}}));

    flags.setAccountOpen(true);
    flags.openSupport("Bağlantı kurulamadı", "#connection");
    auto state = flags.get();
    EXPECT_TRUE(state.accountOpen);
    EXPECT_TRUE(state.supportOpen);
    EXPECT_EQ(state.supportSeen, "Bağlantı kurulamadı");
    EXPECT_EQ(state.supportAnchor, "#connection");

    flags.closeSupport();
    // Apart from accountOpen this is a default state, so closing support must also clear what was
    // seen and its anchor, while leaving the account panel alone.
    UiFlagsState closed;
    closed.accountOpen = true;
    EXPECT_EQ(flags.get(), closed);

    flags.openSupport();
    EXPECT_EQ(flags.snapshot()["supportSeen"], nullptr);
    EXPECT_EQ(flags.snapshot()["supportAnchor"], "");
}

}  // namespace
}  // namespace lumra::app

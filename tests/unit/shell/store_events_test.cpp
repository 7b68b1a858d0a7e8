/*
 * Follows a store change on its way to the web view: an update changes the note, StoreEvents turns
 * it into JSON, and the bridge emits it as a "store" host event that the fixture collects.
 * Delivery goes through the Qt event loop, so the tests run that loop before looking at the
 * results.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/captured_diagnostics.h"
#include "app/foundation/store.h"
#include "host/shell/store_events.h"
#include "host/shell/web_bridge.h"
#include "qt_test_support.h"

namespace lumra::app {

struct Note {
    std::string text;
};

// A snapshot that cannot be made stands for any fault while serialising.
Json toJson(const Note& note) {
    if (note.text == "unwritable") throw std::runtime_error("cannot write the snapshot");
    return {{"text", note.text}};
}

}  // namespace lumra::app

namespace lumra::host {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class StoreEventsTest : public ::testing::Test {
protected:
    StoreEventsTest() {
        test::qtApplication();
        // Without a receiver object the lambda runs directly on the emitting thread. The list it
        // fills has no lock and is read on the main thread.
        QObject::connect(&webBridge, &WebBridge::hostEvent, [this](const QString& name, const QString& payload) {
            if (name == "store") sent.push_back(Json::parse(payload.toStdString()));
        });
    }

    void setText(std::string text) {
        store.update([&](app::Note& note) { note.text = std::move(text); });
    }

    WebBridge webBridge;
    app::Store<app::Note> store;
    std::vector<Json> sent;
};

TEST_F(StoreEventsTest, DamagedTextIsSentLossyAndASnapshotThatFailsIsReportedWithoutStoppingLaterOnes) {
    test::CapturedDiagnostics diagnostics;
    StoreEvents events(webBridge);
    events.watch("note", store);

    // Neither byte can occur in UTF-8, so each becomes its own U+FFFD.
    setText("bad \xff\xfe");
    ASSERT_TRUE(test::processEventsUntil([&] { return sent.size() == 1; }));
    EXPECT_EQ(sent[0], (Json{{"name", "note"}, {"state", {{"text", "bad \uFFFD\uFFFD"}}}}));

    setText("unwritable");
    ASSERT_TRUE(test::processEventsUntil([&] { return !diagnostics.lines().empty(); }));
    EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{"[lumra] store note: cannot write the snapshot"});

    setText("fine again");
    // A count of two also shows that the failed snapshot sent nothing: this text follows the first
    // event directly.
    ASSERT_TRUE(test::processEventsUntil([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent[1]["state"]["text"], "fine again");
}

TEST_F(StoreEventsTest, AChangeStillBeingDeliveredWhenTheEventsGoAwayIsDropped) {
    // The first listener holds the delivery of one change on another thread
    // until the store events are gone; the store then hands the same change
    // to their listener, whose subscription has already ended.
    std::promise<void> entered, release;
    auto released = release.get_future();
    auto holder = store.subscribe([&](const app::Note& note) {
        // A promise can be set only once, so any other state must return before set_value.
        if (note.text != "held") return;
        entered.set_value();
        (void)released.wait_for(5s);
    });
    auto events = std::make_unique<StoreEvents>(webBridge);
    events->watch("note", store);

    // The update needs its own thread because it blocks in the first listener while this one
    // destroys the events. If the next check fails, the jthread still joins, after at most the
    // listener's five seconds.
    std::jthread changer([this] { setText("held"); });
    ASSERT_EQ(entered.get_future().wait_for(5s), std::future_status::ready);
    events.reset();
    release.set_value();
    changer.join();

    // The condition is never true, so the loop runs for the full 100 ms and a wrongly queued event
    // would have time to arrive.
    test::processEventsUntil([] { return false; }, 100ms);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace lumra::host

#include <gtest/gtest.h>

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/captured_diagnostics.h"
#include "host/shell/web_bridge.h"
#include "qt_test_support.h"

namespace lumra::host {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// A mailbox with a small batch limit over its own context object, recording
// the batches the main thread sends.
class MailboxTest : public ::testing::Test {
protected:
    MailboxTest() { test::qtApplication(); }

    // Each message is one JSON string of 40 bytes; two fill the batch.
    static std::string message(int n) { return Json(std::string(37, char('a' + n))).dump(); }

    // Posts `count` messages from a thread of its own, counting those handed over.
    std::jthread reader(int count) {
        return std::jthread([this, count] {
            for (int n = 0; n < count; ++n) {
                mailbox->postChannelMessages(7, message(n));
                ++handedOver;
            }
        });
    }

    // True when the reader reaches `count` messages and is still there a
    // moment later. The main thread runs no events meanwhile: nothing flushes.
    bool staysAt(int count) {
        for (int i = 0; i < 500 && handedOver < count; ++i) std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(100ms);
        return handedOver == count;
    }

    // The messages of every batch sent so far, batch by batch.
    std::vector<std::vector<std::string>> sentMessages() const {
        std::vector<std::vector<std::string>> all;
        for (const auto& batch : batches) {
            all.emplace_back();
            for (const auto& [channel, messages] : Json::parse(batch).get<std::vector<std::pair<int, Json>>>()) {
                EXPECT_EQ(channel, 7);
                for (const auto& one : messages) all.back().push_back(one.dump());
            }
        }
        return all;
    }

    QObject context;
    std::vector<std::string> batches;
    std::shared_ptr<MainThreadMailbox> mailbox = std::make_shared<MainThreadMailbox>(
        &context, [this](const std::string& batch) { batches.push_back(batch); }, 64);
    std::atomic<int> handedOver = 0;
};

TEST_F(MailboxTest, AReaderWaitsWhileTheBatchIsFullAndGoesOnOnceTheMainThreadHasTakenIt) {
    auto thread = reader(3);
    ASSERT_TRUE(staysAt(2)) << handedOver;  // the third waits: two fill the 64 bytes

    ASSERT_TRUE(test::processEventsUntil([&] { return handedOver == 3; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return batches.size() == 2; }));
    thread.join();
    EXPECT_EQ(sentMessages(), (std::vector<std::vector<std::string>>{{message(0), message(1)}, {message(2)}}));
}

TEST_F(MailboxTest, ClosingReleasesAWaitingReaderAndDropsEverythingPosted) {
    auto thread = reader(3);
    ASSERT_TRUE(staysAt(2));
    auto answer = std::make_shared<std::promise<bool>>();
    auto answered = answer->get_future();
    ASSERT_TRUE(mailbox->post([answer] { answer->set_value(true); }));
    answer.reset();

    mailbox->close();
    thread.join();  // released, not stuck
    EXPECT_EQ(handedOver, 3);
    // Whoever waited for the dropped work learns that it will never run.
    ASSERT_EQ(answered.wait_for(0s), std::future_status::ready);
    EXPECT_THROW(answered.get(), std::future_error);
    EXPECT_FALSE(mailbox->post([] {}));
    mailbox->postChannelMessages(7, message(9));
    test::processEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(batches.empty());
}

TEST_F(MailboxTest, TheMainThreadNeverWaitsForTheBatch) {
    // Were it to wait, only the close below would let it go on.
    std::jthread closer([this](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        (void)wake.wait_for(lock, stop, 5s, [] { return false; });
        if (!stop.stop_requested()) mailbox->close();
    });
    for (int n = 0; n < 5; ++n) mailbox->postChannelMessages(7, message(n));
    closer.request_stop();
    closer.join();
    ASSERT_TRUE(test::processEventsUntil([&] { return !batches.empty(); }));
    EXPECT_EQ(sentMessages().at(0).size(), 5u);
}

TEST_F(MailboxTest, WorkThatThrowsIsReportedAndTheNextWorkStillRuns) {
    test::CapturedDiagnostics diagnostics;
    bool ran = false;
    ASSERT_TRUE(mailbox->post([] { throw std::runtime_error("dialog failed"); }));
    ASSERT_TRUE(mailbox->post([&] { ran = true; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return ran; }));
    EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{"[lumra] main thread work: dialog failed"});
}

// The real web-channel object: what the view receives for damaged text.
class WebBridgeTest : public ::testing::Test {
protected:
    WebBridgeTest() {
        test::qtApplication();
        QObject::connect(&webBridge, &WebBridge::reply, [this](int id, bool ok, const QString& payload) {
            replies[id] = {ok, Json::parse(payload.toStdString())};
        });
        webBridge.bridge().add({"test.echo", {{"text", ArgType::String}}, RunsOn::BridgeThread,
                                [](const CallArgs& call) -> Result<Json> { return Json(call.string("text")); }});
        webBridge.bridge().add({"test.damaged", {}, RunsOn::WorkerPool,
                                [](const CallArgs&) -> Result<Json> { return Json{{"path", "/home/ay\xfe"}}; }});
        webBridge.bridge().add({"test.damagedError", {}, RunsOn::BridgeThread,
                                [](const CallArgs&) -> Result<Json> { return fail("cannot open /home/ay\xfe"); }});
    }

    std::pair<bool, Json> call(int id, const QString& name, const QString& args) {
        webBridge.invoke(id, name, args);
        EXPECT_TRUE(test::processEventsUntil([&] { return replies.contains(id); })) << name.toStdString();
        return replies[id];
    }

    WebBridge webBridge;
    std::map<int, std::pair<bool, Json>> replies;
};

TEST_F(WebBridgeTest, DamagedTextReachesTheViewAsReplacementCharactersOrAnError) {
    EXPECT_EQ(call(1, "test.damaged", "{}"), std::pair(true, Json{{"path", "/home/ay\uFFFD"}}));
    EXPECT_EQ(call(2, "test.damagedError", "{}"), std::pair(false, Json("cannot open /home/ay\uFFFD")));
    // A lone surrogate as the page's JSON writes it: not text JSON can carry.
    EXPECT_EQ(call(3, "test.echo", R"({"text":"a\ud800b"})"),
              std::pair(false, Json("invalid arguments for command test.echo: not valid JSON")));
    // The same character itself, as an older page would send it.
    const auto [ok, raw] = call(4, "test.echo", QString("{\"text\":\"a") + QChar(0xD800) + "b\"}");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(raw.is_string());
    EXPECT_EQ(call(5, "test.echo", R"({"text":"still here"})"), std::pair(true, Json("still here")));
}

TEST_F(WebBridgeTest, AHostEventWithDamagedTextArrivesLossy) {
    std::optional<Json> received;
    QObject::connect(&webBridge, &WebBridge::hostEvent, [&](const QString& name, const QString& payload) {
        EXPECT_EQ(name, "deep-link-url");
        received = Json::parse(payload.toStdString());
    });
    ASSERT_TRUE(webBridge.emitHostEvent("deep-link-url", "lumra://auth?state=\xc3"));
    ASSERT_TRUE(test::processEventsUntil([&] { return received.has_value(); }));
    EXPECT_EQ(*received, "lumra://auth?state=\uFFFD");
}

}  // namespace
}  // namespace lumra::host

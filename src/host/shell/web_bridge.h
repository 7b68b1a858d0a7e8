#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "host/bridge/bridge.h"

namespace lumra::host {

// Hands work from any thread to the main thread, and gathers channel messages
// so that a flood of output reaches the view in a few large batches instead
// of one signal per line. The batch has a limit: a thread other than the main
// thread that finds it full waits until the main thread has taken it, so a
// chatty program is slowed to the pace of the window instead of filling the
// memory. The main thread itself never waits here.
// Once closed (the application is closing), everything posted is dropped,
// work already posted included, and every waiting thread is released.
class MainThreadMailbox {
public:
    // About a quarter of a megabyte: thousands of lines a batch, and still a
    // small piece of work for the page.
    static constexpr std::size_t kChannelBatchLimit = 256 * 1024;

    // Made on the main thread. `context` lives there and outlives the
    // mailbox's use; `sendBatch` receives each batch there: a JSON array of
    // [channelId, [message, ...]] entries.
    MainThreadMailbox(QObject* context, std::function<void(const std::string& batch)> sendBatch,
                      std::size_t batchLimit = kChannelBatchLimit);

    // False once closed: the work was dropped. Work that throws is reported as
    // a diagnostic line.
    bool post(std::function<void()> work);
    // `messages`: JSON texts joined by ",", all for one channel. From a
    // thread other than the main thread, waits while the batch is full.
    void postChannelMessages(std::int64_t channelId, std::string_view messages);
    void close();

private:
    void runPosted();      // main thread
    void flushChannels();  // main thread

    QObject* context_;
    std::thread::id mainThread_;
    std::function<void(const std::string&)> sendBatch_;
    const std::size_t batchLimit_;

    std::mutex mutex_;
    std::condition_variable batchTaken_;
    bool closed_ = false;
    std::deque<std::function<void()>> work_;
    bool runScheduled_ = false;
    std::string batch_;
    bool flushScheduled_ = false;
};

// The object the view reaches through the web channel. The view calls
// invoke(); answers, host events and channel messages come back as signals.
class WebBridge : public QObject {
    Q_OBJECT
public:
    explicit WebBridge(QObject* parent = nullptr);
    ~WebBridge() override;

    Bridge& bridge() { return bridge_; }
    // Sends a host event ("deep-link-url", ...) with a JSON payload. Safe from
    // any thread; false once the bridge is closed.
    bool emitHostEvent(const QString& name, const nlohmann::json& payload);
    // Runs `work` on the main thread later. Safe from any thread; false once
    // the bridge is closed (the work is dropped).
    bool postToMain(std::function<void()> work) { return mailbox_->post(std::move(work)); }

    // The application is closing: calls, answers and messages are dropped from
    // now on, threads waiting on the main thread (readers of a full batch, a
    // worker waiting for a dialog) are released, and the running worker-pool
    // commands are asked to stop. Does not wait.
    void close();
    // Waits at most `limit` for the worker-pool commands to end; false when
    // some still run.
    bool waitForCommands(std::chrono::milliseconds limit) { return bridge_.waitForCommands(limit); }

public slots:
    void invoke(int callId, const QString& name, const QString& argsJson);

signals:
    void reply(int callId, bool ok, const QString& payloadJson);
    void hostEvent(const QString& name, const QString& payloadJson);
    void channelMessages(const QString& batchJson);

private:
    std::shared_ptr<MainThreadMailbox> mailbox_;
    Bridge bridge_;
};

}  // namespace lumra::host

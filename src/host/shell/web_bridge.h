#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/bridge/bridge.h"

namespace lumra::host {

// Hands work from any thread to the main thread, and gathers channel messages
// so that a flood of output reaches the view in a few large batches instead
// of one signal per line. Once closed (the bridge object is going away),
// everything posted is dropped.
class MainThreadMailbox {
public:
    explicit MainThreadMailbox(QObject* target) : target_(target) {}
    // False once closed: the work was dropped.
    bool post(std::function<void()> work);
    // `messages`: JSON texts joined by ",", all for one channel.
    void postChannelMessages(std::int64_t channelId, const std::string& messages);
    // The batch gathered so far, as a JSON array of [channelId, [message, ...]]
    // entries; empties it.
    std::string takeChannelBatch();
    void close();

private:
    std::mutex mutex_;
    QObject* target_;
    bool closed_ = false;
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
    // any thread; false once the bridge is going away.
    bool emitHostEvent(const QString& name, const nlohmann::json& payload);
    // Runs `work` on the main thread later. Safe from any thread; false once
    // the bridge is going away (the work is dropped).
    bool postToMain(std::function<void()> work) { return mailbox_->post(std::move(work)); }

public slots:
    void invoke(int callId, const QString& name, const QString& argsJson);

signals:
    void reply(int callId, bool ok, const QString& payloadJson);
    void hostEvent(const QString& name, const QString& payloadJson);
    void channelMessages(const QString& batchJson);

private:
    friend class MainThreadMailbox;
    Q_INVOKABLE void flushChannels();

    std::shared_ptr<MainThreadMailbox> mailbox_;
    Bridge bridge_;
};

}  // namespace lumra::host

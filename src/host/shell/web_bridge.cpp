#include "host/shell/web_bridge.h"

#include <QMetaObject>

namespace lumra::host {
namespace {

class MailboxChannel : public Channel {
public:
    MailboxChannel(std::shared_ptr<MainThreadMailbox> mailbox, std::int64_t id) : mailbox_(std::move(mailbox)), id_(id) {}
    void sendSerialized(std::string messages) override { mailbox_->postChannelMessages(id_, messages); }

private:
    std::shared_ptr<MainThreadMailbox> mailbox_;
    std::int64_t id_;
};

QString toQString(const nlohmann::json& value) { return QString::fromStdString(value.dump()); }

}  // namespace

bool MainThreadMailbox::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    QMetaObject::invokeMethod(target_, std::move(work), Qt::QueuedConnection);
    return true;
}

void MainThreadMailbox::postChannelMessages(std::int64_t channelId, const std::string& messages) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    batch_ += batch_.empty() ? "[[" : ",[";
    batch_ += std::to_string(channelId);
    batch_ += ",[";
    batch_ += messages;
    batch_ += "]]";
    if (!flushScheduled_) {
        flushScheduled_ = true;
        QMetaObject::invokeMethod(target_, "flushChannels", Qt::QueuedConnection);
    }
}

std::string MainThreadMailbox::takeChannelBatch() {
    std::lock_guard lock(mutex_);
    flushScheduled_ = false;
    if (batch_.empty()) return {};
    std::string batch = std::move(batch_);
    batch_.clear();
    return batch + "]";
}

void MainThreadMailbox::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

WebBridge::WebBridge(QObject* parent)
    : QObject(parent),
      mailbox_(std::make_shared<MainThreadMailbox>(this)),
      bridge_([mailbox = mailbox_](std::int64_t id) { return std::make_shared<MailboxChannel>(mailbox, id); }) {}

WebBridge::~WebBridge() { mailbox_->close(); }

bool WebBridge::emitHostEvent(const QString& name, const nlohmann::json& payload) {
    return mailbox_->post([this, name, text = toQString(payload)] { emit hostEvent(name, text); });
}

void WebBridge::invoke(int callId, const QString& name, const QString& argsJson) {
    bridge_.invoke(name.toStdString(), argsJson.toStdString(), [this, callId, mailbox = mailbox_](Result<Json> result) {
        const bool ok = result.ok();
        const QString payload = ok ? toQString(result.value()) : toQString(Json(result.error()));
        mailbox->post([this, callId, ok, payload] { emit reply(callId, ok, payload); });
    });
}

void WebBridge::flushChannels() {
    const std::string batch = mailbox_->takeChannelBatch();
    if (!batch.empty()) emit channelMessages(QString::fromStdString(batch));
}

}  // namespace lumra::host

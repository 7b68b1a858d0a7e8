/*
 * Carries calls from the web view into the command bridge and brings answers, host events and
 * channel messages back as signals on the main thread. Everything outbound goes through one
 * mutex-guarded mailbox with two routes: a queue of work items, and a text batch that gathers
 * channel messages. Each route keeps at most one queued call pending on the event loop, however
 * much is posted meanwhile. Closing the mailbox turns later posts into no-ops.
 */
#include "host/shell/web_bridge.h"

#include <QMetaObject>

#include "app/foundation/diagnostics.h"
#include "common/json_text.h"

namespace lumra::host {
namespace {

// Shares ownership of the mailbox, so a channel that outlives the WebBridge still finds a mailbox,
// a closed one, to post to.
class MailboxChannel : public Channel {
public:
    MailboxChannel(std::shared_ptr<MainThreadMailbox> mailbox, std::int64_t id) : mailbox_(std::move(mailbox)), id_(id) {}
    void sendSerialized(std::string messages) override { mailbox_->postChannelMessages(id_, messages); }

private:
    std::shared_ptr<MainThreadMailbox> mailbox_;
    std::int64_t id_;
};

QString toQString(const nlohmann::json& value) { return QString::fromStdString(jsonText(value)); }

}  // namespace

// The constructing thread is remembered as the main thread, and postChannelMessages() relies on
// that to decide who may wait.
MainThreadMailbox::MainThreadMailbox(QObject* context, std::function<void(const std::string& batch)> sendBatch,
                                     std::size_t batchLimit)
    : context_(context), mainThread_(std::this_thread::get_id()), sendBatch_(std::move(sendBatch)), batchLimit_(batchLimit) {}

bool MainThreadMailbox::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    work_.push_back(std::move(work));
    if (!runScheduled_) {
        runScheduled_ = true;
        QMetaObject::invokeMethod(context_, [this] { runPosted(); }, Qt::QueuedConnection);
    }
    return true;
}

void MainThreadMailbox::postChannelMessages(std::int64_t channelId, std::string_view messages) {
    std::unique_lock lock(mutex_);
    // The main thread empties the batch, so it must never wait for that here.
    if (std::this_thread::get_id() != mainThread_)
        batchTaken_.wait(lock, [this] { return closed_ || batch_.size() < batchLimit_; });
    if (closed_) return;
    // The outer array stays open while entries are added: channel 3 with "a","b" gives
    // [[3,["a","b"]] and channel 5 with "c" then adds ,[5,["c"]]. flushChannels() writes the last
    // bracket.
    batch_ += batch_.empty() ? "[[" : ",[";
    batch_ += std::to_string(channelId);
    batch_ += ",[";
    batch_ += messages;
    batch_ += "]]";
    if (!flushScheduled_) {
        flushScheduled_ = true;
        QMetaObject::invokeMethod(context_, [this] { flushChannels(); }, Qt::QueuedConnection);
    }
}

void MainThreadMailbox::runPosted() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock as the swap, so work posted from now on schedules a new run
        // instead of being left in the queue. Running the items outside the lock lets them post
        // again without deadlock.
        runScheduled_ = false;
        work.swap(work_);
    }
    for (auto& item : work) app::runGuarded("main thread work", item);
}

void MainThreadMailbox::flushChannels() {
    std::string batch;
    {
        std::lock_guard lock(mutex_);
        flushScheduled_ = false;
        batch.swap(batch_);
    }
    batchTaken_.notify_all();
    // A flush queued before close() finds the batch already cleared.
    if (batch.empty()) return;
    batch += ']';
    app::runGuarded("channel messages", [&] { sendBatch_(batch); });
}

void MainThreadMailbox::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(work_);
        batch_.clear();
    }
    batchTaken_.notify_all();
    // The dropped work goes here, outside the lock: a worker waiting for its
    // answer (askOnMainThread) sees its promise broken and goes on.
}

WebBridge::WebBridge(QObject* parent)
    : QObject(parent),
      mailbox_(std::make_shared<MainThreadMailbox>(
          this, [this](const std::string& batch) { emit channelMessages(QString::fromStdString(batch)); })),
      bridge_([mailbox = mailbox_](std::int64_t id) { return std::make_shared<MailboxChannel>(mailbox, id); }) {}

WebBridge::~WebBridge() { close(); }

void WebBridge::close() {
    // Closed first, so threads waiting on the mailbox are released before the bridge is told to
    // stop.
    mailbox_->close();
    bridge_.stop();
}

bool WebBridge::emitHostEvent(const QString& name, const nlohmann::json& payload) {
    return mailbox_->post([this, name, text = toQString(payload)] { emit hostEvent(name, text); });
}

void WebBridge::invoke(int callId, const QString& name, const QString& argsJson) {
    // A call arrives from the event loop, which an exception must never reach.
    app::runGuarded("bridge call", [&] {
        // The callback holds the mailbox itself, so an answer that comes after close() is dropped
        // by post() without using this object.
        bridge_.invoke(name.toStdString(), argsJson.toStdString(),
                       [this, callId, mailbox = mailbox_](Result<Json> result) {
                           const bool ok = result.ok();
                           const QString payload = ok ? toQString(result.value()) : toQString(Json(result.error()));
                           mailbox->post([this, callId, ok, payload] { emit reply(callId, ok, payload); });
                       });
    });
}

}  // namespace lumra::host

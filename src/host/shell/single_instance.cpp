/*
 * Makes one process per user the listener on a named local socket and passes the command line of
 * later launches to it. A launch first tries to connect as a client; if that works it sends its
 * arguments as one line of JSON, otherwise it starts listening under the same name. The listening
 * side parses that line and emits it as a signal, which needs a running event loop.
 */
#include "host/shell/single_instance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include "platform/current_user.h"

namespace lumra::host {
namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kReadTimeoutMs = 5000;

}  // namespace

SingleInstance::SingleInstance(const QString& identifier, QObject* parent)
    : QObject(parent), name_(identifier + "-" + QString::fromStdString(platform::currentUserKey())) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

bool SingleInstance::handOverOrListen(const QStringList& arguments) {
    // Two launches at the same moment must not both become the first one.
    QLockFile lock(QDir::temp().filePath(name_ + ".lock"));
    // Held until the function returns, so a second launch tries to connect only after the first
    // has called listen().
    lock.lock();

    QLocalSocket socket;
    socket.connectToServer(name_);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
        // Compact JSON escapes line breaks inside strings, so the newline added here can only mean
        // the end of the message.
        socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + "\n");
        socket.waitForBytesWritten(kConnectTimeoutMs);
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
        return true;
    }
    // Nobody answers: a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(name_);
    server_.listen(name_);
    return false;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The line may arrive in pieces; an incomplete one stays buffered until the next
            // readyRead.
            if (!socket->canReadLine()) return;
            const auto document = QJsonDocument::fromJson(socket->readLine());
            QStringList arguments;
            for (const auto& value : document.array()) arguments << value.toString();
            socket->disconnectFromServer();
            emit argumentsReceived(arguments);
        });
        // A peer that connects and never sends a line is dropped.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

}  // namespace lumra::host

#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace lumra::host {

// One running instance per user: a later launch hands its arguments to the
// running one over a local socket named after the identifier and the user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& identifier, QObject* parent = nullptr);

    // Hands `arguments` to a running instance and answers true, or becomes the
    // running instance and answers false.
    bool handOverOrListen(const QStringList& arguments);

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void acceptConnection();

    QString name_;
    QLocalServer server_;
};

}  // namespace lumra::host

#include "host/shell/removal_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <future>
#include <memory>
#include <string>

#include "host/shell/interface_texts.h"
#include "host/shell/web_bridge.h"

namespace lumra::host {
namespace {

struct RemovalQuestion {
    std::string locale;
    std::string messageKey;
    std::string confirmKey;
    std::string name;
};

QString text(const RemovalQuestion& question, std::string_view key) {
    return QString::fromStdString(interfaceText(question.locale, key, {{"name", question.name}}));
}

// Main thread only.
bool ask(QWidget& parent, const RemovalQuestion& question) {
    QMessageBox box(QMessageBox::Warning, text(question, "build.projects.removeConfirmTitle"),
                    text(question, question.messageKey), QMessageBox::NoButton, &parent);
    // The product's name is the user's own text: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* confirm = box.addButton(text(question, question.confirmKey), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(text(question, "build.projects.removeCancel"), QMessageBox::RejectRole);
    // Enter alone must not delete anything.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirm;
}

}  // namespace

app::RemovalConfirmer nativeRemovalConfirmer(WebBridge& bridge, QWidget& parent,
                                             const app::PreferencesStore& preferences) {
    return [&bridge, &parent, &preferences](std::string_view messageKey, std::string_view confirmKey,
                                            std::string_view name) {
        RemovalQuestion question{preferences.get().locale, std::string(messageKey), std::string(confirmKey),
                                 std::string(name)};
        if (QThread::currentThread() == QApplication::instance()->thread()) return ask(parent, question);

        auto answer = std::make_shared<std::promise<bool>>();
        auto answered = answer->get_future();
        // Work dropped before it ran (the window closing) breaks the promise.
        const bool posted = bridge.postToMain(
            [answer, &parent, question = std::move(question)] { answer->set_value(ask(parent, question)); });
        if (!posted) return false;
        answer.reset();
        try {
            return answered.get();
        } catch (const std::future_error&) {
            return false;
        }
    };
}

}  // namespace lumra::host

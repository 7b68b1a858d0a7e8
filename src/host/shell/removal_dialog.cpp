/*
 * Puts a product-removal question to the user in a modal Qt warning box and brings the answer back
 * to the asking thread as a bool. The callback copies the keys, the name and the current locale
 * into one value, which askOnMainThread carries to ask(), because widgets may only be used on the
 * main thread. The callback keeps references to the bridge, the parent window and the preferences,
 * so all three must outlive it.
 */
#include "host/shell/removal_dialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <string>

#include "app/foundation/interface_texts.h"
#include "host/shell/main_thread_call.h"

namespace lumra::host {
namespace {

// Owns its strings, because the callback receives only views and the question is read on another
// thread.
struct RemovalQuestion {
    std::string locale;
    std::string messageKey;
    std::string confirmKey;
    std::string name;
};

QString text(const RemovalQuestion& question, std::string_view key) {
    return QString::fromStdString(app::interfaceText(question.locale, key, {{"name", question.name}}));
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
    // Escape and closing the box both count as cancel.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirm;
}

}  // namespace

app::RemovalConfirmer nativeRemovalConfirmer(WebBridge& bridge, QWidget& parent,
                                             const app::PreferencesStore& preferences) {
    return [&bridge, &parent, &preferences](std::string_view messageKey, std::string_view confirmKey,
                                            std::string_view name) {
        // The locale is read for each question, so a language change applies from the next dialog
        // on.
        RemovalQuestion question{preferences.get().locale, std::string(messageKey), std::string(confirmKey),
                                 std::string(name)};
        return askOnMainThread<bool>(bridge, [&parent, question = std::move(question)] { return ask(parent, question); },
                                     false);
    };
}

}  // namespace lumra::host

/*
 * Builds the function that decides whether the window may close, asking the user when the flow
 * requires it. The function keeps references to the window, the flow and the preferences, so all
 * three must outlive it.
 */
#include "host/shell/close_guard.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/foundation/interface_texts.h"

namespace lumra::host {

std::function<bool()> buildCloseGuard(QWidget& parent, app::PipelineFlow& flow,
                                      const app::PreferencesStore& preferences) {
    return [&parent, &flow, &preferences] {
        if (flow.mayCloseWithoutAsking()) return true;
        const auto locale = preferences.get().locale;
        const auto text = [&locale](std::string_view key) {
            return QString::fromStdString(app::interfaceText(locale, key, {}));
        };
        QMessageBox box(QMessageBox::Warning, text("meta.title"), text("build.building.stopConfirm"),
                        QMessageBox::NoButton, &parent);
        QPushButton* stop = box.addButton(text("build.building.stop"), QMessageBox::AcceptRole);
        QPushButton* keep = box.addButton(text("build.building.keepGoing"), QMessageBox::RejectRole);
        // Enter and Escape both keep the build going, so neither key stops it by accident.
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        box.exec();
        // Only the stop button lets the window close.
        if (box.clickedButton() != stop) return false;
        flow.cancelBuild();
        return true;
    };
}

}  // namespace lumra::host

/*
 * Builds the function through which the user picks image files. A test override answers first if
 * there is one; otherwise the title and filter follow from the kind, and the dialog runs on the
 * main thread while the caller waits. The bridge, window and preferences are captured by reference
 * and must outlive the returned function.
 */
#include "host/shell/image_picker.h"

#include <QFileDialog>

#include "app/foundation/interface_texts.h"
#include "host/shell/main_thread_call.h"
#include "host/startup/test_overrides.h"

namespace lumra::host {

ImagePicker nativeImagePicker(WebBridge& bridge, QWidget& parent, const app::PreferencesStore& preferences) {
    return [&bridge, &parent, &preferences](const std::string& kind) {
        if (auto picked = pickedFilesOverride()) return std::move(*picked);
        // Read at each call, so a language changed since the last dialog applies to the next
        // title.
        const auto locale = preferences.get().locale;
        const char* titleKey = kind == "brand"     ? "reference.brandAdd"
                               : kind == "product" ? "assets.title"
                                                   : "reference.add";
        const auto title = app::interfaceText(locale, titleKey, {});
        const QString filter = QString::fromUtf8(kind == "product" ? "Görseller" : "Images") +
                               " (*.png *.jpg *.jpeg *.gif *.svg *.webp *.avif *.ico)";
        return askOnMainThread<std::vector<std::string>>(
            bridge,
            [&parent, title, filter] {
                const QStringList files =
                    QFileDialog::getOpenFileNames(&parent, QString::fromStdString(title), QString(), filter);
                std::vector<std::string> paths;
                for (const auto& file : files) paths.push_back(file.toStdString());
                return paths;
            },
            {});
    };
}

}  // namespace lumra::host

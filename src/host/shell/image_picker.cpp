#include "host/shell/image_picker.h"

#include <QFileDialog>

#include "host/shell/interface_texts.h"
#include "host/shell/main_thread_call.h"

namespace lumra::host {

ImagePicker nativeImagePicker(WebBridge& bridge, QWidget& parent, const app::PreferencesStore& preferences) {
    return [&bridge, &parent, &preferences](const std::string& kind) {
        const auto locale = preferences.get().locale;
        const auto title = interfaceText(locale, kind == "brand" ? "reference.brandAdd" : "reference.add", {});
        return askOnMainThread<std::vector<std::string>>(
            bridge,
            [&parent, title] {
                const QStringList files = QFileDialog::getOpenFileNames(
                    &parent, QString::fromStdString(title), QString(),
                    "Images (*.png *.jpg *.jpeg *.gif *.svg *.webp *.avif *.ico)");
                std::vector<std::string> paths;
                for (const auto& file : files) paths.push_back(file.toStdString());
                return paths;
            },
            {});
    };
}

}  // namespace lumra::host

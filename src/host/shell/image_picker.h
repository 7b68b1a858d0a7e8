#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/foundation/preferences_store.h"

namespace lumra::host {

class WebBridge;

// Image files the user picks with the native open dialog, as absolute paths;
// none when the user cancels. `kind` names what they are for: an idea's
// reference pictures ("reference", "brand"), or a picture of the product to
// mark or place in it ("product": the filter "Görseller"). Callable from any
// thread: the dialog runs on the main thread. A build for the test suites
// answers the files its environment names instead (pickedFilesOverride).
using ImagePicker = std::function<std::vector<std::string>(const std::string& kind)>;
ImagePicker nativeImagePicker(WebBridge& bridge, QWidget& parent, const app::PreferencesStore& preferences);

}  // namespace lumra::host

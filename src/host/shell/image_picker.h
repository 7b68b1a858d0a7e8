#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/foundation/preferences_store.h"

namespace lumra::host {

class WebBridge;

// Image files the user picks with the native open dialog for the kind of
// reference ("reference" or "brand"), as absolute paths; none when the user
// cancels. Callable from any thread: the dialog runs on the main thread.
using ImagePicker = std::function<std::vector<std::string>(const std::string& kind)>;
ImagePicker nativeImagePicker(WebBridge& bridge, QWidget& parent, const app::PreferencesStore& preferences);

}  // namespace lumra::host

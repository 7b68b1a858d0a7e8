#pragma once

#include <QWidget>

#include "app/foundation/preferences_store.h"
#include "app/workspace/product_removal.h"

namespace lumra::host {

class WebBridge;

// Asks each question of a product's removal with a native warning dialog
// over `parent`, in the interface language of the moment. The dialog runs on
// the main thread (through `bridge`); the asking thread waits for the
// answer. When the window is going away the answer is "no".
app::RemovalConfirmer nativeRemovalConfirmer(WebBridge& bridge, QWidget& parent,
                                             const app::PreferencesStore& preferences);

}  // namespace lumra::host

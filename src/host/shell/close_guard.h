#pragma once

#include <QWidget>
#include <functional>

#include "app/pipeline/flow/pipeline_flow.h"
#include "app/foundation/preferences_store.h"

namespace lumra::host {

// Whether the window may close: at once, unless a build or a repair runs;
// then the user is asked whether to stop it, and a yes stops it first.
std::function<bool()> buildCloseGuard(QWidget& parent, app::PipelineFlow& flow,
                                      const app::PreferencesStore& preferences);

}  // namespace lumra::host

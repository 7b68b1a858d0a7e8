/*
 * Writes the state as JSON, with null for an absent line.
 */
#include "app/product/webedit/web_edit_state.h"

namespace lumra::app {

Json toJson(const WebEditState& state) { return {{"line", orNull(state.line)}, {"openPending", state.openPending}}; }

}  // namespace lumra::app

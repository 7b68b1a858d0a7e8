#pragma once

#include <optional>
#include <string>

#include "app/pipeline/pipeline_state.h"

namespace lumra::app {

// The product whose notes from the phone are watched: the open product while
// it stands finished on its screen and the user is signed in; none otherwise.
std::optional<std::string> phoneNotesProduct(const PipelineState& state, const std::optional<std::string>& lumraToken);

}  // namespace lumra::app

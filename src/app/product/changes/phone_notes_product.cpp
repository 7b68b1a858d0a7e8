/*
 * Hands out the current project's id when the pipeline is done, and counts an empty token as
 * signed out.
 */
#include "app/product/changes/phone_notes_product.h"

namespace lumra::app {

std::optional<std::string> phoneNotesProduct(const PipelineState& state, const std::optional<std::string>& lumraToken) {
    if (state.status != PipelineStatus::Done || !state.projectDir || !lumraToken || lumraToken->empty())
        return std::nullopt;
    return state.currentProjectId;
}

}  // namespace lumra::app

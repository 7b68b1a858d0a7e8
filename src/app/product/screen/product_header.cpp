#include "app/product/screen/product_header.h"

#include "app/workspace/display_name.h"

namespace lumra::app {

std::optional<std::string> liveAddress(const PipelineState& state, const ProjectRecord* record) {
    if (state.deployUrl) return state.deployUrl;
    if (record && record->deployUrl) return record->deployUrl;
    return std::nullopt;
}

std::optional<LiveState> liveState(const PipelineState& state, const ProjectRecord* record,
                                   const SectionReports& reports) {
    if (!liveAddress(state, record)) return std::nullopt;
    if (reports.hostingSuspended) return LiveState::Suspended;
    if (record && record->deployStale) return LiveState::Stale;
    return LiveState::Live;
}

std::string_view liveText(LiveState live) {
    switch (live) {
    case LiveState::Live: return "build.nav.live";
    case LiveState::Stale: return "build.nav.liveStale";
    case LiveState::Suspended: return "build.nav.suspended";
    }
    return "build.nav.live";
}

std::optional<ProductHeader> productHeader(const PipelineState& state, const ProjectRecord* record,
                                           const SectionReports& reports) {
    // On the product screen the tab bar is always shown (two tabs at least),
    // and the header carries it.
    const bool shown = state.status == PipelineStatus::Done || (record && !isBusyStatus(state.status));
    if (!shown) return std::nullopt;
    const std::string& idea = record ? record->idea : state.idea;
    std::string name = record ? projectDisplayName(*record) : std::string();
    // A product without a name of its own goes by its idea, as its card does.
    if (name.empty()) name = idea;
    return ProductHeader{std::move(name), idea, liveState(state, record, reports)};
}

}  // namespace lumra::app

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/pipeline/pipeline_state.h"
#include "app/product/screen/section_reports.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// Where the published product stands, as the header's dot says it.
enum class LiveState { Live, Stale, Suspended };

// The bar over the screens of an open product: its name (the whole idea as
// the tooltip) and, once published, whether it is live.
struct ProductHeader {
    std::string name;
    std::string idea;
    std::optional<LiveState> live;

    bool operator==(const ProductHeader&) const = default;
};

// The product's live address: the pipeline's, which a publish just set, else
// the one its record keeps. None while it was never published.
std::optional<std::string> liveAddress(const PipelineState& state, const ProjectRecord* record);

// Whether the published product is live, paused by the hosting service, or
// live with changes not published yet; none while it is not published.
std::optional<LiveState> liveState(const PipelineState& state, const ProjectRecord* record,
                                   const SectionReports& reports);
// The i18n key of the words next to the dot.
std::string_view liveText(LiveState live);

// The header, when it is shown: on the product screen, and over the other
// screens while a registered product is open and nothing runs. `record` is
// the open product's registry record, null when it has none.
std::optional<ProductHeader> productHeader(const PipelineState& state, const ProjectRecord* record,
                                           const SectionReports& reports);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::LiveState> {
    static constexpr std::array<std::pair<app::LiveState, std::string_view>, 3> table{{
        {app::LiveState::Live, "live"}, {app::LiveState::Stale, "stale"}, {app::LiveState::Suspended, "suspended"}}};
};

}  // namespace lumra

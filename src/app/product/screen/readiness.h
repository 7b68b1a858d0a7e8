#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "app/pipeline/pipeline_state.h"
#include "app/product/screen/section_reports.h"

namespace lumra::app {

// The steps from a built product to one that can be shown to others, in the
// order the maturity card lists them.
enum class ReadinessItem { Built, Test, Review, Backend, Live, Package };

struct ReadinessStep {
    ReadinessItem item;
    bool ready = false;

    bool operator==(const ReadinessStep&) const = default;
};

// The maturity card: every step and whether the product has made it.
struct Readiness {
    std::vector<ReadinessStep> steps;

    int ready() const;
    int total() const { return static_cast<int>(steps.size()); }
    // The share of ready steps, rounded to a whole percent.
    int percent() const;

    bool operator==(const Readiness&) const = default;
};

Readiness readiness(const PipelineState& state, const SectionReports& reports);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ReadinessItem> {
    using I = app::ReadinessItem;
    static constexpr std::array<std::pair<I, std::string_view>, 6> table{{
        {I::Built, "built"},
        {I::Test, "test"},
        {I::Review, "review"},
        {I::Backend, "backend"},
        {I::Live, "live"},
        {I::Package, "package"},
    }};
};

}  // namespace lumra

#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/pipeline/pipeline_state.h"
#include "common/enum_names.h"

namespace lumra::app {

// The five checks a product passes before it is handed over, as the strip
// under the pipeline's screens shows them.
enum class QualityGate { Spec, Build, Test, Review, Observe };
enum class GateProgress { Pending, Active, Done };

struct GateStanding {
    QualityGate gate;
    GateProgress progress;
    bool operator==(const GateStanding&) const = default;
};

// Where each gate stands in `status`, in the strip's order; none for the
// statuses whose screen shows no strip.
std::optional<std::vector<GateStanding>> qualityGates(PipelineStatus status);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::QualityGate> {
    using G = app::QualityGate;
    static constexpr std::array<std::pair<G, std::string_view>, 5> table{{
        {G::Spec, "spec"}, {G::Build, "build"}, {G::Test, "test"}, {G::Review, "review"}, {G::Observe, "observe"}}};
};

template <>
struct EnumNames<app::GateProgress> {
    static constexpr std::array<std::pair<app::GateProgress, std::string_view>, 3> table{{
        {app::GateProgress::Pending, "pending"}, {app::GateProgress::Active, "active"}, {app::GateProgress::Done, "done"}}};
};

}  // namespace lumra

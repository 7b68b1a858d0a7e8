#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/foundation/state_json.h"
#include "app/pipeline/pipeline_state.h"

namespace lumra::app {

// What the building screen says while a change runs: that it applies the
// change, or that it repairs something, and what.
enum class ChangeHeadingKind { Applying, Heal };
// A repair names the founder's report, the live flow it answers when that
// flow has a name the founder knows, or nothing in particular.
enum class RepairTopic { Report, Flow, Generic };

struct ChangeHeading {
    ChangeHeadingKind kind = ChangeHeadingKind::Applying;
    std::optional<RepairTopic> topic;  // for a repair
    std::string text;                  // the report cut to fit one line, or the flow's name
    bool operator==(const ChangeHeading&) const = default;
};

// None unless a change runs. A flow's name is given in `language`.
std::optional<ChangeHeading> changeHeading(const PipelineState& state, std::string_view language);

Json toJson(const ChangeHeading& heading);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ChangeHeadingKind> {
    static constexpr std::array<std::pair<app::ChangeHeadingKind, std::string_view>, 2> table{{
        {app::ChangeHeadingKind::Applying, "applying"}, {app::ChangeHeadingKind::Heal, "heal"}}};
};

template <>
struct EnumNames<app::RepairTopic> {
    static constexpr std::array<std::pair<app::RepairTopic, std::string_view>, 3> table{{
        {app::RepairTopic::Report, "report"}, {app::RepairTopic::Flow, "flow"}, {app::RepairTopic::Generic, "generic"}}};
};

}  // namespace lumra

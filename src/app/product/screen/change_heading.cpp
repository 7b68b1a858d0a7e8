#include "app/product/screen/change_heading.h"

#include "app/product/changes/change_texts.h"

namespace lumra::app {

std::optional<ChangeHeading> changeHeading(const PipelineState& state) {
    if (state.phaseMode != PhaseMode::Iterate || !isBusyStatus(state.status)) return std::nullopt;
    if (!state.selfHealSummary && !state.selfHealFlow) return ChangeHeading{};
    ChangeHeading heading{ChangeHeadingKind::Heal, RepairTopic::Generic, ""};
    if (state.selfHealSummary && state.selfHealSummary->kind == HealSummaryKind::Report) {
        heading.topic = RepairTopic::Report;
        heading.text = reportHeadline(state.selfHealSummary->text);
    }
    return heading;
}

Json toJson(const ChangeHeading& heading) {
    Json json{{"kind", enumName(heading.kind)}};
    if (heading.topic) json["what"] = enumName(*heading.topic);
    if (heading.topic == RepairTopic::Report) json["text"] = heading.text;
    return json;
}

}  // namespace lumra::app

/*
 * Decides what is said while an iteration runs: nothing unless the phase is Iterate and the status
 * busy, a plain Applying heading without self-heal data, and otherwise a repair heading whose
 * topic tells toJson() which fields to write.
 */
#include "app/product/screen/change_heading.h"

#include "app/product/changes/change_texts.h"
#include "app/product/health/flow_names.h"

namespace lumra::app {

std::optional<ChangeHeading> changeHeading(const PipelineState& state, std::string_view language) {
    if (state.phaseMode != PhaseMode::Iterate || !isBusyStatus(state.status)) return std::nullopt;
    if (!state.selfHealSummary && !state.selfHealFlow) return ChangeHeading{};
    // Generic is the fallback: it stays when only selfHealFlow is set, or when knownName() has no
    // name for the flow, and toJson() then sends no text.
    ChangeHeading heading{ChangeHeadingKind::Heal, RepairTopic::Generic, ""};
    if (state.selfHealSummary && state.selfHealSummary->kind == HealSummaryKind::Report) {
        heading.topic = RepairTopic::Report;
        heading.text = reportHeadline(state.selfHealSummary->text);
    } else if (state.selfHealSummary && state.selfHealSummary->kind == HealSummaryKind::Flow) {
        if (auto name = knownName(state.selfHealSummary->text, language)) {
            heading.topic = RepairTopic::Flow;
            heading.text = std::move(*name);
        }
    }
    return heading;
}

Json toJson(const ChangeHeading& heading) {
    Json json{{"kind", enumName(heading.kind)}};
    if (heading.topic) json["what"] = enumName(*heading.topic);
    if (heading.topic == RepairTopic::Report || heading.topic == RepairTopic::Flow) json["text"] = heading.text;
    return json;
}

}  // namespace lumra::app

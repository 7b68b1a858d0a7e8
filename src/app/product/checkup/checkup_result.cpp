/*
 * Turns a checkup result and the card's state around it into the JSON the view reads, with levels
 * and phases written by their table names.
 */
#include "app/product/checkup/checkup_result.h"

namespace lumra::app {

Json toJson(const CheckupResult& result) {
    Json findings = Json::array();
    for (const auto& finding : result.findings)
        findings.push_back({{"code", finding.code}, {"level", enumName(finding.level)}});
    return {{"verdict", enumName(result.verdict)},
            {"fixable", result.fixable},
            {"repairFailed", result.repairFailed},
            {"findings", std::move(findings)},
            {"checkedAt", orNull(result.checkedAt)}};
}

// The project id is left out. `result` is null until a first call has given one, so the view must
// expect both forms.
Json toJson(const CheckupState& state) {
    return {{"offered", state.offered},
            {"phase", enumName(state.phase)},
            {"result", state.result ? toJson(*state.result) : Json(nullptr)},
            {"failed", state.failed},
            {"repaired", state.repaired}};
}

}  // namespace lumra::app

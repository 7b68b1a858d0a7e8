/*
 * Holds the operations on the build pipeline's state: resetting it, deriving the building model,
 * telling busy statuses apart and turning it into JSON for the view. The JSON is a one-way
 * picture: it leaves out `runId`, `buildModel` and `scaffoldResult`, so the state cannot be
 * rebuilt from it in full. A new field of the state reaches the view only once it is added to
 * toJson.
 */
#include "app/build/pipeline_state.h"

#include <algorithm>
#include <array>

#include "app/build/agent_runner.h"

namespace lumra::app {

namespace {

Json toJson(const BuildLogEntry& entry) {
    Json out{{"kind", buildLogKindName(entry.kind)}};
    // A message carries `text` even when it is empty, while `path` and `label` appear only when
    // they are set.
    if (entry.kind == BuildLogKind::Message) out["text"] = entry.text;
    if (!entry.path.empty()) out["path"] = entry.path;
    if (!entry.label.empty()) out["label"] = entry.label;
    return out;
}

}  // namespace

// The fresh state is built first, because the run number and the idea must be read before the old
// state is overwritten. Run 4 becomes run 5; assigning a bare PipelineState{} would put the number
// back to 0, and a superseded run could then find its own number again.
void resetPipelineState(PipelineState& state, bool keepIdea) {
    PipelineState fresh;
    fresh.runId = state.runId + 1;
    if (keepIdea) fresh.idea = std::move(state.idea);
    state = std::move(fresh);
}

std::string buildModelOf(const PipelineState& state) {
    // An escalated model wins over `buildQuality`, so a "standard" build handed to the stronger
    // model keeps reporting that one.
    if (state.buildModel) return *state.buildModel;
    return std::string(state.buildQuality == "best" ? kBestModel : kStandardModel);
}

bool isBusyStatus(std::string_view status) {
    // Exact names only. "review-spec", "interrupted" and "error" are not among them, so a new run
    // may start from there. A new status that stands for work in progress has to be added here,
    // and the array size with it.
    static constexpr std::array<std::string_view, 6> kBusy{"checking", "spec",    "building",
                                                           "testing",  "healing", "reviewing"};
    return std::find(kBusy.begin(), kBusy.end(), status) != kBusy.end();
}

Json toJson(const PipelineState& state) {
    Json features = Json::array();
    // Only the name and status of a feature go out.
    for (const auto& feature : state.features) features.push_back({{"name", feature.name}, {"status", feature.status}});
    Json log = Json::array();
    for (const auto& entry : state.buildLog.entries()) log.push_back(toJson(entry));
    // An absent prompt or review is sent as null rather than left out, so the view finds the same
    // keys in each picture.
    Json similar = nullptr;
    if (state.similarPrompt)
        similar = {{"id", state.similarPrompt->id}, {"idea", state.similarPrompt->idea},
                   {"score", state.similarPrompt->score}};
    Json review = nullptr;
    if (state.reviewResult)
        review = {{"verdict", state.reviewResult->verdict},
                  {"summary", state.reviewResult->summary},
                  {"severity", orNull(state.reviewResult->severity)}};
    // Each inner pair of a name and a value becomes one member of the object. `log` and `features`
    // are local copies, so they can be moved in without touching the state.
    return {
        {"status", state.status},
        {"phaseMode", state.phaseMode},
        {"runLane", orNull(state.runLane)},
        {"idea", state.idea},
        {"similarPrompt", similar},
        {"projectType", orNull(state.projectType)},
        {"referenceImages", state.referenceImages},
        {"brandImages", state.brandImages},
        {"referenceUrl", state.referenceUrl},
        {"buildQuality", state.buildQuality},
        {"projectDir", orNull(state.projectDir)},
        {"spec", orNull(state.spec)},
        {"feasibility", state.feasibility},
        {"feasibilityNote", state.feasibilityNote},
        {"plan", state.plan},
        {"planStep", state.planStep},
        {"summary", orNull(state.summary)},
        {"costUsd", state.costUsd},
        {"claudeVersion", orNull(state.claudeVersion)},
        {"error", orNull(state.error)},
        {"currentProjectId", orNull(state.currentProjectId)},
        {"buildClientId", orNull(state.buildClientId)},
        {"decisionClientId", orNull(state.decisionClientId)},
        {"backendProvisioned", state.backendProvisioned},
        {"migrationsApplied", state.migrationsApplied},
        {"scaffoldPartial", state.scaffoldPartial},
        {"scaffoldCostUsd", state.scaffoldCostUsd},
        {"scaffoldPasses", state.scaffoldPasses},
        {"buildActivityKey", orNull(state.buildActivityKey)},
        {"buildStartedAt", orNull(state.buildStartedAt)},
        {"buildLog", std::move(log)},
        {"buildPid", orNull(state.buildPid)},
        {"testStatus", orNull(state.testStatus)},
        {"testDetail", orNull(state.testDetail)},
        {"regressionSignal", orNull(state.regressionSignal)},
        {"reviewResult", review},
        {"hasBackend", state.hasBackend},
        {"hasStorage", state.hasStorage},
        {"hasPayments", state.hasPayments},
        {"isPwa", state.isPwa},
        {"isMultiplayer", state.isMultiplayer},
        {"isAdmin", state.isAdmin},
        {"features", std::move(features)},
        {"changelog", orNull(state.changelog)},
        {"requiredSecrets", state.requiredSecrets},
        {"providedSecrets", state.providedSecrets},
        {"edgePayments", state.edgePayments},
        {"blockedCategory", orNull(state.blockedCategory)},
        {"disclosureCategory", orNull(state.disclosureCategory)},
        {"iterateBlockedCategory", orNull(state.iterateBlockedCategory)},
        {"deployStatus", state.deployStatus},
        {"deployUrl", orNull(state.deployUrl)},
    };
}

}  // namespace lumra::app

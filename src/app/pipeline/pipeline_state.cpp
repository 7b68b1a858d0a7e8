/*
 * Holds the rules for changing the pipeline state as a whole, the questions other code asks of it,
 * and its JSON form for the view. Resets go through one replacement function that carries the
 * counters forward, while a change request clears only part of the state in place. The predicates
 * build on each other, so one test covers the jobs that exclude one another. Nothing here locks or
 * stores anything: the functions work on the state they are handed, inside a store update where it
 * is shared.
 */
#include "app/pipeline/pipeline_state.h"

#include "app/agent/agent_runner.h"
#include "app/pipeline/quality_gates.h"
#include "app/prompts/spec_block.h"

namespace lumra::app {

namespace {

// A message entry carries its text even when that is empty; other kinds never carry one. Path and
// label are left out when empty, so a reader must expect these keys to be missing.
Json toJson(const BuildLogEntry& entry) {
    Json out{{"kind", buildLogKindName(entry.kind)}};
    if (entry.kind == BuildLogKind::Message) out["text"] = entry.text;
    if (!entry.path.empty()) out["path"] = entry.path;
    if (!entry.label.empty()) out["label"] = entry.label;
    return out;
}

}  // namespace

void replacePipelineState(PipelineState& state, PipelineState next) {
    // The counters continue from the old state, and whatever numbers `next` brought are
    // overwritten. With run 7 in the store and a fresh `next` at 0, the result is 8. Taking over
    // the 0 would let the numbers repeat, and an old run could pass for the current one.
    next.runId = state.runId + 1;
    next.nativeRequest = state.nativeRequest + 1;
    next.previewGeneration = state.previewGeneration + 1;
    // Must come last, since the three lines above still read the old counters.
    state = std::move(next);
}

bool publishing(const PipelineState& state) {
    return state.deployStatus == DeployStatus::Building || state.deployStatus == DeployStatus::Uploading;
}

bool packagingAndroid(const PipelineState& state) { return state.nativeStatus == NativeStatus::Packaging; }

bool phoneAppOpen(const PipelineState& state) {
    return state.projectDir && (state.projectType == ProjectType::Mobile || state.isPwa);
}

bool blocksChanges(const PipelineState& state) {
    // The preview is not asked about: a product whose preview is installing or running can still
    // be changed or published.
    return isBusyStatus(state.status) || publishing(state) || packagingAndroid(state);
}

// Works in place, unlike replacePipelineState: the idea, specification, project, costs and `runId`
// stay as they are. Superseding an earlier run is therefore not done here.
void resetForChange(PipelineState& state) {
    // A default-made state supplies the enum defaults, so they are declared only once, in
    // PipelineState itself.
    const PipelineState fresh;
    state.previewStatus = fresh.previewStatus;
    state.previewUrl.reset();
    state.previewHasEditor = false;
    state.previewPid.reset();
    state.previewStartedAt.reset();
    // Counted up rather than set back: a preview start that remembers 4 now finds 5 and knows it
    // is superseded. Set back to 0, the number could match an old start again.
    ++state.previewGeneration;
    state.deployStatus = fresh.deployStatus;
    state.deployUrl.reset();
    state.deployError.reset();
    state.deployWarning.reset();
    state.shipGateAsk.reset();
    state.deployStartedAt.reset();
    state.hostingStatus.reset();
    state.nativeStatus = fresh.nativeStatus;
    state.nativeArtifact.reset();
    state.nativeApkPath.reset();
    state.nativeAabPath.reset();
    state.nativeError.reset();
    state.nativeSdkBlocked = false;
    state.nativePrereqIssue = fresh.nativePrereqIssue;
    state.nativeStartedAt.reset();
    // Does for a packaging request what the preview counter above does for a preview start.
    ++state.nativeRequest;
}

void resetPipelineState(PipelineState& state, bool keepIdea) {
    PipelineState fresh;
    // The idea is moved out before the whole state is replaced, so the emptied original is never
    // seen.
    if (keepIdea) fresh.idea = std::move(state.idea);
    replacePipelineState(state, std::move(fresh));
}

std::string buildModelOf(const PipelineState& state) {
    // A recorded model wins over the chosen quality, so a "standard" product that was handed to
    // another model keeps that one.
    if (state.buildModel) return *state.buildModel;
    return std::string(state.buildQuality == BuildQuality::Best ? kBestModel : kStandardModel);
}

bool isBusyStatus(PipelineStatus status) {
    switch (status) {
    case PipelineStatus::Checking:
    case PipelineStatus::Spec:
    case PipelineStatus::Building:
    case PipelineStatus::Testing:
    case PipelineStatus::Healing:
    case PipelineStatus::Reviewing: return true;
    // ReviewSpec lands here while Reviewing is busy, so the two must not be mixed up. A status
    // added later also counts as not busy until it is listed above, and the default keeps the
    // compiler from pointing that out.
    default: return false;
    }
}

// Builds the nested parts first, each null until its source has a value, and then writes one flat
// object with a fixed set of keys. Some values are derived on the way, such as `phoneAppOpen`,
// `gates` and `specForDisplay`. The counters are not written, nor are `scaffoldResult`,
// `buildModel` and `hostingStatus`; a new member reaches the view only if it is added here.
Json toJson(const PipelineState& state) {
    // Stays null when qualityGates has no standings for this status, which a reader can tell from
    // an empty list.
    Json gates = nullptr;
    if (const auto standings = qualityGates(state.status)) {
        gates = Json::array();
        for (const auto& standing : *standings)
            gates.push_back({{"name", enumName(standing.gate)}, {"state", enumName(standing.progress)}});
    }
    // Lists such as this one and the log are empty arrays when there is nothing to show, never
    // null.
    Json features = Json::array();
    for (const auto& feature : state.features)
        features.push_back({{"name", feature.name}, {"status", enumName(feature.status)}});
    Json log = Json::array();
    // Calls the overload for one log entry above, not this function again.
    for (const auto& entry : state.buildLog.entries()) log.push_back(toJson(entry));
    Json lastIterate = nullptr;
    if (const auto& last = state.lastIterate)
        lastIterate = {{"request", last->request},
                       {"projectDir", last->projectDir},
                       {"healFlow", orNull(last->healFlow)},
                       {"healKind", orNull(last->healKind)},
                       {"images", last->images}};
    Json healSummary = nullptr;
    if (const auto& summary = state.selfHealSummary)
        healSummary = {{"kind", enumName(summary->kind)}, {"text", summary->text}};
    Json healResult = nullptr;
    if (const auto& result = state.selfHealResult)
        healResult = {{"flow", result->flow}, {"ok", result->ok}, {"outcome", enumName(result->outcome)}};
    Json similar = nullptr;
    if (state.similarPrompt)
        similar = {{"id", state.similarPrompt->id}, {"idea", state.similarPrompt->idea},
                   {"score", state.similarPrompt->score}};
    // Two levels can be missing: the whole review is null when none was made, and a review that
    // exists may still have no severity.
    Json review = nullptr;
    if (state.reviewResult)
        review = {{"verdict", enumName(state.reviewResult->verdict)},
                  {"summary", state.reviewResult->summary},
                  {"severity", orNull(state.reviewResult->severity)}};
    // The names on the left are what the view reads, and they do not all equal the member names:
    // `missingTool` comes from `missingNodeTool`. For `nativePrereqIssue` the enum's None is
    // turned into null, so the view needs no special name for "no issue".
    return {
        {"status", enumName(state.status)},
        {"phaseMode", enumName(state.phaseMode)},
        {"runLane", orNull(state.runLane)},
        {"idea", state.idea},
        {"similarPrompt", similar},
        {"projectType", orNull(state.projectType)},
        {"referenceImages", state.referenceImages},
        {"brandImages", state.brandImages},
        {"referenceUrl", state.referenceUrl},
        {"buildQuality", enumName(state.buildQuality)},
        {"projectDir", orNull(state.projectDir)},
        {"spec", orNull(state.spec)},
        {"specForDisplay", state.spec ? Json(stripStructuredBlocks(*state.spec)) : Json(nullptr)},
        {"feasibility", enumName(state.feasibility)},
        {"feasibilityNote", state.feasibilityNote},
        {"plan", state.plan},
        {"planStep", state.planStep},
        {"summary", orNull(state.summary)},
        {"costUsd", state.costUsd},
        {"claudeVersion", orNull(state.claudeVersion)},
        {"missingTool", orNull(state.missingNodeTool)},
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
        {"errorDetail", orNull(state.errorDetail)},
        {"lastIterate", lastIterate},
        {"selfHealFlow", orNull(state.selfHealFlow)},
        {"selfHealSummary", healSummary},
        {"selfHealResult", healResult},
        {"deployStatus", enumName(state.deployStatus)},
        {"deployUrl", orNull(state.deployUrl)},
        {"deployError", orNull(state.deployError)},
        {"deployWarning", orNull(state.deployWarning)},
        {"shipGateAsk", orNull(state.shipGateAsk)},
        {"deployStartedAt", orNull(state.deployStartedAt)},
        {"phoneAppOpen", phoneAppOpen(state)},
        {"nativeStatus", enumName(state.nativeStatus)},
        {"nativeArtifact", orNull(state.nativeArtifact)},
        {"nativeApkPath", orNull(state.nativeApkPath)},
        {"nativeAabPath", orNull(state.nativeAabPath)},
        {"nativeError", orNull(state.nativeError)},
        {"nativeSdkBlocked", state.nativeSdkBlocked},
        {"nativePrereqIssue", state.nativePrereqIssue == AndroidPrerequisiteIssue::None
                                  ? Json(nullptr)
                                  : Json(enumName(state.nativePrereqIssue))},
        {"nativeStartedAt", orNull(state.nativeStartedAt)},
        {"previewStatus", enumName(state.previewStatus)},
        {"previewUrl", orNull(state.previewUrl)},
        {"previewHasEditor", state.previewHasEditor},
        {"previewPid", orNull(state.previewPid)},
        {"previewStartedAt", orNull(state.previewStartedAt)},
        {"gates", std::move(gates)},
    };
}

}  // namespace lumra::app

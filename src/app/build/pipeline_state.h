#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/build/build_log.h"
#include "app/foundation/state_json.h"
#include "app/foundation/store.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// The product earlier built from an idea much like the one typed now.
struct SimilarPrompt {
    std::string id;
    std::string idea;
    double score = 0;
    bool operator==(const SimilarPrompt&) const = default;
};

// The code review's answer about the product.
struct ReviewResult {
    std::string verdict = "unknown";  // "clean", "issues" or "unknown"
    std::string summary;
    std::optional<std::string> severity;  // "critical", "high", "low", "none"
    bool operator==(const ReviewResult&) const = default;
};

// The finished build run: the agent's answer and what the build passes cost.
struct ScaffoldResult {
    std::string text;
    double costUsd = 0;
    bool operator==(const ScaffoldResult&) const = default;
};

// What the build and product screens show: the one in-memory state of the
// idea-to-product machine. Defaults are the empty idea screen, so a reset is
// an assignment of PipelineState{}.
struct PipelineState {
    // "idle", "checking", "spec", "review-spec", "building", "testing",
    // "healing", "reviewing", "done", "error", "interrupted", "blocked",
    // "no-claude" or "no-node".
    std::string status = "idle";
    std::string phaseMode = "build";  // "build" or "iterate"
    std::optional<std::string> runLane;
    std::string idea;
    std::optional<SimilarPrompt> similarPrompt;
    std::optional<std::string> projectType;  // "web", "mobile", "game" or "site"
    std::vector<std::string> referenceImages;
    std::vector<std::string> brandImages;
    std::string referenceUrl;
    std::string buildQuality = "standard";  // or "best"
    std::optional<std::string> projectDir;
    std::optional<std::string> spec;
    std::string feasibility = "full";
    std::string feasibilityNote;
    std::vector<std::string> plan;
    int planStep = 0;
    std::optional<std::string> summary;
    double costUsd = 0;
    std::optional<std::string> claudeVersion;
    std::optional<std::string> error;
    std::optional<std::string> currentProjectId;
    std::optional<std::string> buildClientId;
    std::optional<std::string> decisionClientId;
    bool backendProvisioned = false;
    bool migrationsApplied = false;
    bool scaffoldPartial = false;
    double scaffoldCostUsd = 0;
    int scaffoldPasses = 0;
    std::optional<ScaffoldResult> scaffoldResult;
    // The model the product was built with, once a stuck build was handed to
    // the stronger one; the review then takes the other model.
    std::optional<std::string> buildModel;
    std::optional<std::string> buildActivityKey;
    std::optional<std::int64_t> buildStartedAt;
    BuildLog buildLog;
    std::optional<int> buildPid;
    std::optional<std::string> testStatus;
    std::optional<std::string> testDetail;
    std::optional<std::string> regressionSignal;
    std::optional<ReviewResult> reviewResult;
    bool hasBackend = false;
    bool hasStorage = false;
    bool hasPayments = false;
    bool isPwa = false;
    bool isMultiplayer = false;
    bool isAdmin = false;
    std::vector<Feature> features;
    std::optional<std::string> changelog;
    std::vector<std::string> requiredSecrets;
    std::vector<std::string> providedSecrets;
    bool edgePayments = false;
    std::optional<std::string> blockedCategory;
    std::optional<std::string> disclosureCategory;
    std::optional<std::string> iterateBlockedCategory;
    // Publishing.
    std::string deployStatus = "idle";
    std::optional<std::string> deployUrl;
    // The run the state belongs to: every new run (an idea submitted, a build
    // confirmed, Stop, a reset, a product opened) takes the next number, and
    // a run that finds another number has been superseded. Not for the view.
    std::uint64_t runId = 0;
};

Json toJson(const PipelineState& state);

// The model that builds the product: the one a stuck build was escalated to,
// else the stronger model for "best" quality and the standard one otherwise.
std::string buildModelOf(const PipelineState& state);

// Statuses during which no new specification, build or change may start.
bool isBusyStatus(std::string_view status);

// Back to the defaults, the idea kept if asked; the run number moves on, so
// whatever was running is superseded.
void resetPipelineState(PipelineState& state, bool keepIdea);

using PipelineStore = Store<PipelineState>;

}  // namespace lumra::app

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/agent/activity.h"
#include "app/agent/agent_runner.h"
#include "app/agent/build_log.h"
#include "app/foundation/state_json.h"
#include "app/foundation/store.h"
#include "app/mobile/android_artifact.h"
#include "app/mobile/android_prerequisites.h"
#include "app/prompts/catalogue.h"
#include "app/prompts/spec_traits.h"
#include "app/publish/hosting_status.h"
#include "app/publish/publish_warnings.h"
#include "app/publish/ship_gate.h"
#include "app/workspace/product_checks.h"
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
    ReviewVerdict verdict = ReviewVerdict::Unknown;
    std::string summary;
    std::optional<ReviewSeverity> severity;
    bool operator==(const ReviewResult&) const = default;
};

// Where the idea-to-product machine stands; each status has its screen.
enum class PipelineStatus {
    Idle,
    Checking,
    Spec,
    ReviewSpec,
    Building,
    Testing,
    Healing,
    Reviewing,
    Done,
    Error,
    Interrupted,
    Blocked,
    NoClaude,
    NoNode,
};

// Whether the running or failed work is a first build or a change.
enum class PhaseMode { Build, Iterate };

enum class BuildQuality { Standard, Best };

enum class DeployStatus { Idle, Building, Uploading, Done, Error };

// The product's local preview: its development server, with the edit proxy
// in front of it where that could be started.
enum class PreviewStatus { Idle, Installing, Starting, Running, Error };

// Where the last request for an Android package stands.
enum class NativeStatus { Idle, Packaging, Ready, Error };

// Why a change runs when it is a repair: the founder's problem report, or a
// recurring error of the live product.
enum class HealKind { Report, Autoheal };

// What a repair is about, shown while it runs: the report's text, or the
// flow whose errors it repairs.
enum class HealSummaryKind { Report, Flow };

struct HealSummary {
    HealSummaryKind kind = HealSummaryKind::Report;
    std::string text;
    bool operator==(const HealSummary&) const = default;
};

// How a repair of a live flow ended: fixed and put live, fixed but not live
// (the publish failed, a ship gate held it, or the product was never
// published), or not fixed.
enum class HealOutcome { Live, NotLive, Failed };

// How the last repair of a live flow ended. `ok`: fixed and live.
struct SelfHealResult {
    std::string flow;
    bool ok = false;
    HealOutcome outcome = HealOutcome::Failed;
    bool operator==(const SelfHealResult&) const = default;
};

// The last change request, so that an interrupted one can be resumed:
// `request` as the founder first gave it, never a resume's wording.
struct LastIterate {
    std::string request;
    std::string projectDir;
    std::optional<std::string> healFlow;
    std::optional<HealKind> healKind;
    std::vector<std::string> images;
    bool operator==(const LastIterate&) const = default;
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
    PipelineStatus status = PipelineStatus::Idle;
    PhaseMode phaseMode = PhaseMode::Build;
    std::optional<PhaseMode> runLane;  // the kind of the last started run
    std::string idea;
    std::optional<SimilarPrompt> similarPrompt;
    std::optional<ProjectType> projectType;
    std::vector<std::string> referenceImages;
    std::vector<std::string> brandImages;
    std::string referenceUrl;
    BuildQuality buildQuality = BuildQuality::Standard;
    std::optional<std::string> projectDir;
    std::optional<std::string> spec;
    FeasibilityLevel feasibility = FeasibilityLevel::Full;
    std::string feasibilityNote;
    std::vector<std::string> plan;
    int planStep = 0;
    std::optional<std::string> summary;
    double costUsd = 0;
    std::optional<std::string> claudeVersion;
    // On the no-node screen: the program of Node.js that is missing.
    std::optional<NodeTool> missingNodeTool;
    std::optional<std::string> error;
    // What failed in the words of the program that failed (a database's own
    // reason), shown under the plain message for whoever helps the user.
    std::optional<std::string> errorDetail;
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
    std::optional<ActivityKey> buildActivityKey;
    std::optional<std::int64_t> buildStartedAt;
    BuildLog buildLog;
    std::optional<int> buildPid;
    std::optional<TestStatus> testStatus;
    std::optional<std::string> testDetail;
    std::optional<RegressionSignal> regressionSignal;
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
    // Change requests.
    std::optional<LastIterate> lastIterate;
    std::optional<std::string> selfHealFlow;
    std::optional<HealSummary> selfHealSummary;
    std::optional<SelfHealResult> selfHealResult;
    // Publishing.
    DeployStatus deployStatus = DeployStatus::Idle;
    std::optional<std::string> deployUrl;
    std::optional<std::string> deployError;  // the failure's code or message
    std::optional<DeployWarning> deployWarning;
    std::optional<ShipGate> shipGateAsk;  // the gate holding the publish until the user decides
    std::optional<std::int64_t> deployStartedAt;  // milliseconds since the epoch
    // The hosting subscription of the published product, read when a publish
    // is done; none otherwise.
    std::optional<HostingStatus> hostingStatus;
    // The publish the fields belong to: every publish takes the next number,
    // and a publish that finds another number (or another product open) has
    // been superseded and leaves the screen alone. Not for the view.
    std::uint64_t publishSeq = 0;
    // The local preview. The address is the edit proxy's when it runs (then
    // the page carries the edit panel), else the development server's.
    PreviewStatus previewStatus = PreviewStatus::Idle;
    std::optional<std::string> previewUrl;
    bool previewHasEditor = false;
    std::optional<int> previewPid;  // the development server
    // When the preview's start began (milliseconds since the epoch), for the
    // time shown while it installs and starts; none while it is idle.
    std::optional<std::int64_t> previewStartedAt;
    // The preview start the fields belong to: every start and Stop, and every
    // new state of the pipeline (a reset, a product opened), takes the next
    // number, and a start that finds another number has been superseded.
    // Not for the view.
    std::uint64_t previewGeneration = 0;
    // The Android package of the open product. `nativeRequest` is the
    // request the fields belong to: every request takes the next number, and
    // a request that finds another number (or no longer "packaging") was
    // superseded or stopped. Not for the view.
    NativeStatus nativeStatus = NativeStatus::Idle;
    std::optional<AndroidArtifact> nativeArtifact;
    std::optional<std::string> nativeApkPath;
    std::optional<std::string> nativeAabPath;
    std::optional<std::string> nativeError;
    // The request stopped only because no Android SDK was found.
    bool nativeSdkBlocked = false;
    AndroidPrerequisiteIssue nativePrereqIssue = AndroidPrerequisiteIssue::None;
    std::optional<std::int64_t> nativeStartedAt;  // milliseconds since the epoch, while packaging
    std::uint64_t nativeRequest = 0;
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
bool isBusyStatus(PipelineStatus status);

// Whether a publish is under way (building or uploading).
bool publishing(const PipelineState& state);

// Whether an Android package is being made.
bool packagingAndroid(const PipelineState& state);

// Whether a product folder is open and the product is a phone app: made as
// one, or a PWA. Its Android packaging is offered then.
bool phoneAppOpen(const PipelineState& state);

// Whether a job runs that another one must wait for: a specification, a
// build or its checks, a change, a publish, an Android package. Each of them
// starts only when none runs.
bool blocksChanges(const PipelineState& state);

// Puts `next` in the place of the state. The run number and the preview's
// generation move on, so whatever was running is superseded and the preview
// that belonged to the earlier state ends.
void replacePipelineState(PipelineState& state, PipelineState next);

// A change starts: what the product screen showed of its earlier runs goes
// back to its defaults (the preview, whose processes end with it, the
// publish state, the Android package and every generated document and
// asset), so nothing stale
// stands next to the changed product.
void resetForChange(PipelineState& state);

// Back to the defaults, the idea kept if asked; see replacePipelineState.
void resetPipelineState(PipelineState& state, bool keepIdea);

using PipelineStore = Store<PipelineState>;

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::PipelineStatus> {
    using S = app::PipelineStatus;
    static constexpr std::array<std::pair<S, std::string_view>, 14> table{{
        {S::Idle, "idle"},
        {S::Checking, "checking"},
        {S::Spec, "spec"},
        {S::ReviewSpec, "review-spec"},
        {S::Building, "building"},
        {S::Testing, "testing"},
        {S::Healing, "healing"},
        {S::Reviewing, "reviewing"},
        {S::Done, "done"},
        {S::Error, "error"},
        {S::Interrupted, "interrupted"},
        {S::Blocked, "blocked"},
        {S::NoClaude, "no-claude"},
        {S::NoNode, "no-node"},
    }};
};

template <>
struct EnumNames<app::PhaseMode> {
    static constexpr std::array<std::pair<app::PhaseMode, std::string_view>, 2> table{{
        {app::PhaseMode::Build, "build"}, {app::PhaseMode::Iterate, "iterate"}}};
};

template <>
struct EnumNames<app::HealKind> {
    static constexpr std::array<std::pair<app::HealKind, std::string_view>, 2> table{{
        {app::HealKind::Report, "report"}, {app::HealKind::Autoheal, "autoheal"}}};
};

template <>
struct EnumNames<app::HealOutcome> {
    static constexpr std::array<std::pair<app::HealOutcome, std::string_view>, 3> table{{
        {app::HealOutcome::Live, "live"}, {app::HealOutcome::NotLive, "notLive"}, {app::HealOutcome::Failed, "failed"}}};
};

template <>
struct EnumNames<app::HealSummaryKind> {
    static constexpr std::array<std::pair<app::HealSummaryKind, std::string_view>, 2> table{{
        {app::HealSummaryKind::Report, "report"}, {app::HealSummaryKind::Flow, "flow"}}};
};

template <>
struct EnumNames<app::BuildQuality> {
    static constexpr std::array<std::pair<app::BuildQuality, std::string_view>, 2> table{{
        {app::BuildQuality::Standard, "standard"}, {app::BuildQuality::Best, "best"}}};
};

template <>
struct EnumNames<app::DeployStatus> {
    static constexpr std::array<std::pair<app::DeployStatus, std::string_view>, 5> table{{
        {app::DeployStatus::Idle, "idle"},
        {app::DeployStatus::Building, "building"},
        {app::DeployStatus::Uploading, "uploading"},
        {app::DeployStatus::Done, "done"},
        {app::DeployStatus::Error, "error"}}};
};

template <>
struct EnumNames<app::NativeStatus> {
    static constexpr std::array<std::pair<app::NativeStatus, std::string_view>, 4> table{{
        {app::NativeStatus::Idle, "idle"},
        {app::NativeStatus::Packaging, "packaging"},
        {app::NativeStatus::Ready, "ready"},
        {app::NativeStatus::Error, "error"}}};
};

template <>
struct EnumNames<app::PreviewStatus> {
    static constexpr std::array<std::pair<app::PreviewStatus, std::string_view>, 5> table{{
        {app::PreviewStatus::Idle, "idle"},
        {app::PreviewStatus::Installing, "installing"},
        {app::PreviewStatus::Starting, "starting"},
        {app::PreviewStatus::Running, "running"},
        {app::PreviewStatus::Error, "error"}}};
};

}  // namespace lumra

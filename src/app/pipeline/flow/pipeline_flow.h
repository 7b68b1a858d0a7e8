#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/agent/agent_runner.h"
#include "app/backend/backend_context.h"
#include "app/backend/heartbeat.h"
#include "app/product/changes/change_outcome.h"
#include "app/agent/spending_cap.h"
#include "app/product/health/handled_errors.h"
#include "app/product/health/repair_plan.h"
#include "app/product/heal/repair_history.h"
#include "app/product/heal/repair_spending.h"
#include "app/pipeline/gates/review_prompt.h"
#include "app/pipeline/gates/review_verdict.h"
#include "app/pipeline/gates/smoke_test.h"
#include "app/pipeline/decisions_client.h"
#include "app/pipeline/resume_snapshot.h"
#include "app/pipeline/pipeline_run.h"
#include "app/pipeline/pipeline_state.h"
#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/foundation/host_processes.h"
#include "app/session/background_runner.h"
#include "app/session/session_store.h"
#include "app/workspace/project_registry.h"
#include "common/clock.h"

namespace lumra::app {

// What the pipeline works with. Everything outlives the flow.
struct PipelineServices {
    PipelineStore& pipeline;
    ProjectRegistry& projects;
    SessionStore& session;
    const CloudService& cloud;
    const HttpClient& http;
    KeyValueStore& database;
    AgentRunner& agent;
    HostProcesses processes;  // npm runs of the gates
    std::function<std::string()> language;  // the interface language now: "tr" or "en"
    std::function<bool()> telemetryConsent;
    BackgroundRunner background;  // where approval polling runs
    std::function<std::int64_t()> nowMs;  // wall time, milliseconds since the epoch
    BackendHeartbeats& heartbeats;
    // The live errors already repaired or declined, per product.
    HandledErrors& handledErrors;
    // The repairs that ran, per product; every repair ends with one more.
    RepairHistory& repairHistory;
    const Clock& clock = steadyClock();
};

// How a change request is asked for, besides its text.
struct IterateOptions {
    // Called exactly once, with the first outcome: when the preflight ends,
    // not when the change is finished.
    std::function<void(ChangeOutcome)> onOutcome;
    // The request as the founder first gave it, when this run resumes it.
    std::optional<std::string> resumeOf;
    std::optional<std::string> healFlow;
    std::optional<HealKind> healKind;
    std::optional<HealSummary> healSummary;
    std::vector<std::string> images;  // pictures inside the product folder
    // The change run's tools: Contained when the request quotes text the
    // product's visitors wrote.
    RunScope scope = RunScope::Full;
    // A limit the change's agent runs share (the change run, its retry with
    // the stronger model, the repairs of its checks), when it has one: the
    // change fails once they reach it.
    std::shared_ptr<SpendingCap> spending;
};

// What a product that keeps data is told while no account is signed in:
// its backend lives at the cloud service.
std::string backendAccountRequired(std::string_view language);

// The secret names the product's server functions read, and whether they
// take payments themselves (then the service's payments are not offered).
void takeEdgeSecrets(PipelineState& state, const std::vector<std::string>& names);

// The two lists of pictures the user may add to an idea.
enum class ImageList { Reference, Brand };

// The idea-to-product machine: every action of the build screens. The long
// actions (startSpec, confirmBuild) block their caller until they end, so the
// bridge runs them on a worker; while one runs, the others that would start
// work return at once. Each action works as one PipelineRun: reset, Stop,
// opening a product and every newer run supersede it, and the program's end
// stops it, so its later results are dropped.
class PipelineFlow {
public:
    explicit PipelineFlow(PipelineServices services);
    ~PipelineFlow();
    PipelineFlow(const PipelineFlow&) = delete;
    PipelineFlow& operator=(const PipelineFlow&) = delete;

    void setIdea(std::string idea);
    void setProjectType(std::optional<ProjectType> type);
    void setReferenceUrl(std::string url);
    void setReferenceImages(std::vector<std::string> paths);
    void setBrandImages(std::vector<std::string> paths);
    // Adds image files picked by the user to the reference or brand list;
    // a file is in at most one of the two.
    void addImages(ImageList list, const std::vector<std::string>& paths);
    void setBuildQuality(BuildQuality quality);
    void dismissSimilarPrompt();

    // From the idea to a specification awaiting approval.
    void startSpec(bool skipSimilar);
    // From the approved specification to a finished, recorded product.
    void confirmBuild(bool remote);
    // The no-claude and no-node screens' retry: the step that found the tool
    // missing runs again.
    void retryMissingTool();
    // A change in plain words to the open, finished product: checks that it
    // can run, runs the agent on the folder, brings the backend's schema up
    // to date, runs the checks again and shows the product with fresh proof.
    // Blocks until the change ends; its outcome goes to `onOutcome` as soon
    // as the preflight has decided.
    void iterate(std::string request, IterateOptions options);
    // A problem the founder describes: a change built from the report and
    // what the live product says about itself. Dropped while any job runs.
    void reportBug(std::string text);
    // The error screen's "continue" for an interrupted change.
    void resumeIterate();
    // A repair of errors the live product keeps logging: a change run on the
    // plan's targets (the prompt frames them as visitors' text, and the run
    // may only read and edit files of the product folder), within the
    // spending caps, then, when it passed its checks, the product put live
    // again if it was live. Refused (false) when no product is open, the
    // plan has no targets, a job runs or the caps are reached; otherwise
    // blocks until the repair has finished and answers true. `automatic`
    // when the loop started it rather than the user.
    bool healProd(const RepairPlan& plan, std::string_view language, bool automatic = false);
    // Puts the open product live at its address (`slug`, or the one it has),
    // unless a ship gate holds it and `force` is not set: then the gate is
    // asked. Blocks until the publish ends; the verification of the live
    // product and its hosting status follow in the background. A publish
    // goes on when another product is opened, but then only its own
    // product's record changes. True when this publish ended done for the
    // product it began with.
    bool publish(std::optional<std::string> slug, bool force);
    void dismissShipGate();
    // Whether the open product has a backend, by the pipeline or its record.
    bool productHasBackend(const PipelineState& state) const;
    // Whether a change request is in its preflight (web notes ask too).
    bool changePreflightRunning() const { return preflight_.load(); }
    // The user's Stop: ends the running agent and checks, keeps the idea and
    // forgets the unfinished build.
    void cancelBuild();
    // Back to the empty idea screen.
    void reset();
    // Whether the window may close now without asking: not while a build or
    // a repair runs.
    bool mayCloseWithoutAsking() const;
    // The program is ending (the window closed or the system asked it to
    // end): approval polling stops and the running run is told to stop,
    // which ends its agent and checks. Nothing is reset and the resume
    // snapshot stays, so an unfinished build is offered again at the next
    // start.
    void shutdown();

private:
    // Starts a new run inside a pipeline update: the run id moves on (so
    // every earlier run is stale) and earlier runs are told to stop.
    PipelineRun beginRun(PipelineState& state);
    void stopRuns();
    void fail(const PipelineRun& run, std::string error);
    // The streamed runs' progress: activity, plan step and build log.
    ProgressHandler progressFor(const PipelineRun& run);
    std::function<void(int pid)> pidKeeper(const PipelineRun& run);
    void logMessage(const PipelineRun& run, std::string_view text);
    void writeSnapshot(const PipelineRun& run);
    // Settles a pending phone decision without holding up the caller.
    void settleInBackground(std::optional<std::string> decisionId, DecisionAnswer answer);

    // The presence checks of Claude Code and of Node.js with npm, run side
    // by side; on a missing tool the run's screen says which (Claude Code
    // first when both are missing).
    enum class ToolsCheck { Present, NoClaude, NoNode, Superseded };
    ToolsCheck checkTools(const PipelineRun& run, bool checkNode, PhaseMode lane = PhaseMode::Build);
    bool toolsPresent(const PipelineRun& run, bool checkNode, PhaseMode lane = PhaseMode::Build) {
        return checkTools(run, checkNode, lane) == ToolsCheck::Present;
    }

    void startApprovalPolling(std::string decisionId);
    void stopApprovalPolling();

    // The backend's context for requests made within `run`.
    BackendContext backendContext(const PipelineRun& run) const;
    // The backend steps of a first build; false when the build ended in an
    // error.
    bool provisionForBuild(const PipelineRun& run);
    bool applySchemaForBuild(const PipelineRun& run);
    // Sends the product's heartbeat without holding up the caller.
    void heartbeatInBackground(std::string clientId);

    // One publish: its number and its product. The screen's fields are its
    // own only while both are still the pipeline's.
    struct PublishRun {
        std::uint64_t seq = 0;
        std::string productId;
        bool current(const PipelineState& state) const;
    };
    bool updatePublish(const PublishRun& publish, const std::function<void(PipelineState&)>& change);
    // True when the product went live and the screen still showed it.
    bool publishProduct(const PublishRun& run, const PipelineState& product, const std::optional<std::string>& slug);
    // Whether the product's server functions take payments themselves, kept
    // in its record when they do.
    void recordEdgePayments(const std::string& productId, const std::vector<std::string>& names);
    // The server functions of a build's or change's product, deployed; the
    // secret names they read go to the pipeline.
    void deployFunctionsOfRun(const PipelineRun& run, const std::string& productId);

    // The preflight of a change; Started when the change may run, with the
    // usage check's result kept for the run.
    ChangeOutcome changePreflight(const PipelineRun& run, const std::string& request, const IterateOptions& options,
                                  std::optional<std::string>& disclosure);
    // The change from the agent's run to the recorded product.
    void runChangeRequest(const PipelineRun& run, const std::string& request, const IterateOptions& options);
    // New migrations of a change, applied to the product's backend; false
    // when the change ended in an error.
    bool applyChangeMigrations(const PipelineRun& run, const std::optional<ProjectRecord>& record, bool hadBackend,
                               const std::vector<std::string>& applied);
    // The missing-tool screens' retry of a change: the last request again,
    // unless it was an automatic repair.
    void retryChange();
    // A change that failed: the error screen, with the change resumable.
    void failChange(const PipelineRun& run, std::string error, std::optional<std::string> detail = std::nullopt);
    // A change whose runs reached their shared spending limit: failed.
    void failAtSpendingCap(const PipelineRun& run, const SpendingCap& spending);

    // A repair of live errors: the options of its change run, and what it
    // is judged by afterwards, captured when the run starts (its run id and
    // product), never what the store holds later.
    struct RepairStart {
        std::uint64_t runId = 0;
        std::string productId;
    };
    IterateOptions repairOptions(const std::string& flow, std::optional<RepairStart>& started);
    // Judges the repair's own run; when it was fixed, puts an already live
    // product live again; records the outcome, the spending, the proof and
    // the repair in the product's history, and tells the service.
    void finishRepair(const RepairStart& start, const std::string& flow, const SpendingCap& spending,
                      bool automatic);

    // The checks of a built or changed product: the tests with their repairs,
    // then the review with its repair. None when the run ended, or when a
    // check could not start its program (the no-node screen then says so).
    struct ProductChecks {
        SmokeResult smoke;
        ReviewReport review;
        double repairCostUsd = 0;
    };
    // `spending`, when set, bounds the repairs of the checks.
    std::optional<ProductChecks> checkProduct(const PipelineRun& run, const std::string& spec,
                                              const ReviewTraits& traits, const std::string& productModel,
                                              SpendingCap* spending = nullptr);

    // confirmBuild's steps after the pipeline has moved to "building".
    void buildProduct(const PipelineRun& run);
    // The build passes; false when the build ended in an error.
    bool runBuildPasses(const PipelineRun& run);
    // A build that spent its budget before it finished: the product is
    // recorded as it stands, so the user can open it and change it from
    // there, and the error says the budget was reached.
    void recordUnfinished(const PipelineRun& run);
    // The finished product: final spec, features, checks, cost; recorded.
    void finish(const PipelineRun& run, const SmokeResult& smoke, const ReviewReport& reviewed, double repairCostUsd);
    // A check that could not start its program: the tool is missing, not
    // the product broken; the no-node screen says so and the build stays
    // resumable.
    void missingCheckTool(const PipelineRun& run);

    PipelineServices services_;
    RepairSpending repairSpending_;
    ResumeSnapshot snapshot_;
    DecisionsClient decisions_;

    mutable std::mutex mutex_;
    std::stop_source runStop_;  // the current run's Stop
    std::stop_source pollStop_;  // the current approval polling's end
    std::atomic<bool> preflight_ = false;  // a change request is in its preflight
    std::atomic<std::uint64_t> publishCount_ = 0;  // the last publish's number
    std::stop_source publishStop_;  // the program's end stops a publish
};

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ImageList> {
    static constexpr std::array<std::pair<app::ImageList, std::string_view>, 2> table{{
        {app::ImageList::Reference, "reference"}, {app::ImageList::Brand, "brand"}}};
};

}  // namespace lumra

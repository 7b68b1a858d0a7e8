/*
 * Carries out a change to an existing product, from the user's request to the updated record.
 * iterate claims the pipeline, runs changePreflight, reports the outcome to the caller and then
 * stays in runChangeRequest until the change has ended. That method runs the agent, applies
 * migrations, deploys functions, checks the product and only then stores the result in the
 * pipeline state and the project record. The PipelineRun guards each step: once it is no longer
 * current, the remaining steps are skipped. An optional SpendingCap is shared by the agent runs,
 * the checks and the caller.
 */
#include <exception>

#include "app/agent/loop_detector.h"
#include "app/agent/loop_telemetry_record.h"
#include "app/backend/migrations.h"
#include "app/cloud/auth_mode.h"
#include "app/cloud/auth_required_message.h"
#include "app/cloud/loop_telemetry.h"
#include "app/foundation/diagnostics.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/pipeline/gates/gate_phase.h"
#include "app/pipeline/gates/secret_scan.h"
#include "app/pipeline/gates/test_inventory.h"
#include "app/pipeline/usage_policy_check.h"
#include "app/product/changes/change_texts.h"
#include "app/product/changes/store_images.h"
#include "app/product/changes/admin_table.h"
#include "app/prompts/change_prompt.h"
#include "app/session/session_hydration.h"
#include "app/workspace/feature_list.h"
#include "app/workspace/product_files.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// Hands the first outcome to the caller's callback and drops the rest.
class OutcomeOnce {
public:
    explicit OutcomeOnce(std::function<void(ChangeOutcome)> deliver) : deliver_(std::move(deliver)) {}
    void operator()(ChangeOutcome outcome) {
        // exchange returns the old value, so only the first call finds false and delivers, even if
        // two threads call at once.
        if (deliver_ && !delivered_.exchange(true)) deliver_(outcome);
    }

private:
    std::function<void(ChangeOutcome)> deliver_;
    std::atomic<bool> delivered_ = false;
};

// Clears the process-wide preflight flag on every way out of the preflight.
class PreflightFlag {
public:
    // Does not set the flag itself. iterate has already done so with exchange, and this object
    // only takes over the duty to clear it.
    explicit PreflightFlag(std::atomic<bool>& flag) : flag_(flag) {}
    ~PreflightFlag() { flag_ = false; }
    // A copy would clear the flag when it is destroyed, possibly while the preflight is still
    // going on.
    PreflightFlag(const PreflightFlag&) = delete;
    PreflightFlag& operator=(const PreflightFlag&) = delete;

private:
    std::atomic<bool>& flag_;
};

// The preflight's look at the service's configuration. A caller waits for
// the preflight (the browser's edit panel for at most 25 s), and a
// configuration that does not come keeps the one the session had.
constexpr std::chrono::milliseconds kChangeConfigTimeout{4000};

// Half of a change run's budget: a stuck change that cost more is not tried
// again with the stronger model.
constexpr double kStrongerRetryLimitUsd = 6.0;

}  // namespace

// Blocks until the change is finished. healProd relies on this when it settles a repair right
// after the call; a caller that only needs to know whether the change started uses onOutcome.
void PipelineFlow::iterate(std::string request, IterateOptions options) {
    OutcomeOnce outcome(std::move(options.onOutcome));
    PipelineRun run;
    // Started stands for "not refused" until the update below says otherwise.
    ChangeOutcome refused = ChangeOutcome::Started;
    services_.pipeline.update([&](PipelineState& state) {
        if (!state.projectDir || trimmed(request).empty()) {
            refused = ChangeOutcome::Invalid;
            return false;
        }
        // A refused request leaves the last one in place, so "continue"
        // still resumes the change that was running.
        if (blocksChanges(state) || preflight_.exchange(true)) {
            refused = ChangeOutcome::Busy;
            return false;
        }
        // A resumed change keeps the text of the original request, so resuming it a second time
        // still refers to the real change and not to the wording of the resume.
        state.lastIterate = LastIterate{options.resumeOf.value_or(request), *state.projectDir, options.healFlow,
                                        options.healKind, options.images};
        // The run begins in the same update as the checks, so no other state change can come
        // between them.
        run = beginRun(state);
        return true;
    });
    if (refused != ChangeOutcome::Started) return outcome(refused);

    std::optional<std::string> disclosure;
    ChangeOutcome decided = ChangeOutcome::Error;
    {
        // The block limits the flag to the preflight. By the time it is cleared, an accepted
        // change has already set the status to Building.
        PreflightFlag flag(preflight_);
        decided = changePreflight(run, request, options, disclosure);
        if (decided == ChangeOutcome::Started) {
            const auto now = services_.nowMs();
            if (!run.update([&](PipelineState& state) {
                    // Comes first, so that the values set below are not reset again.
                    resetForChange(state);
                    state.status = PipelineStatus::Building;
                    state.phaseMode = PhaseMode::Iterate;
                    state.runLane = PhaseMode::Iterate;
                    state.error.reset();
                    state.errorDetail.reset();
                    state.missingNodeTool.reset();
                    state.buildActivityKey = ActivityKey::Start;
                    state.buildStartedAt = now;
                    state.buildLog = BuildLog();
                    state.buildPid.reset();
                    // Empty for an ordinary change, which also removes the mark of an earlier
                    // repair.
                    state.selfHealFlow = options.healFlow;
                    state.selfHealSummary = options.healSummary;
                    state.selfHealResult.reset();
                    state.iterateBlockedCategory.reset();
                    if (disclosure) state.disclosureCategory = disclosure;
                }))
                decided = ChangeOutcome::Error;
        }
    }
    // Delivered before the long agent run, so nobody has to wait for that. On Started the state
    // already belongs to this run, which is why repairOptions can read the run id in its callback.
    outcome(decided);
    if (decided != ChangeOutcome::Started) return;

    // Marked before the agent edits anything: even a change that fails later may leave files that
    // differ from the live version.
    if (const auto id = services_.pipeline.get().currentProjectId)
        if (const auto marked = services_.projects.update(*id, Json{{"deployStale", true}}); !marked.ok())
            diagnose("[lumra] iterate: the live version could not be marked stale: " + marked.error());
    try {
        runChangeRequest(run, request, options);
    } catch (const std::exception& error) {
        failChange(run, error.what());
    }
}

// Makes no change to the product's spec or status when it accepts; iterate does that afterwards.
// disclosure is filled only for a flagged request, and an exception comes out as Error.
ChangeOutcome PipelineFlow::changePreflight(const PipelineRun& run, const std::string& request,
                                            const IterateOptions& options, std::optional<std::string>& disclosure) {
    try {
        const auto language = services_.language();
        // Refreshed before the sign-in check, so that isAuthReady judges the newest configuration
        // that arrived in time.
        refreshCloudConfig(services_.session, services_.cloud, services_.http, kChangeConfigTimeout);
        const auto session = sessionData(services_.session.get());
        if (!isAuthReady(session)) {
            const auto message = authRequiredMessage(session);
            fail(run, language == "en" ? message.en : message.tr);
            return ChangeOutcome::NoAuth;
        }
        const auto state = services_.pipeline.get();
        if (state.currentProjectId && productHasBackend(state)) heartbeatInBackground(*state.currentProjectId);

        switch (checkTools(run, true, PhaseMode::Iterate)) {
            case ToolsCheck::Present: break;
            case ToolsCheck::NoClaude: return ChangeOutcome::NoClaude;
            case ToolsCheck::NoNode: return ChangeOutcome::NoNode;
            case ToolsCheck::Superseded: return ChangeOutcome::Error;
        }
        services_.background([folder = *state.projectDir] { removeStaleStoreImages(folder); });

        // The usage policy is applied to requests without a heal flow. A block stores its category
        // and ends here, while a flag lets the change go on and hands the category to iterate,
        // which stores it once the change starts.
        if (!options.healFlow) {
            const auto policy = checkUsagePolicy(request);
            if (policy.verdict == PolicyVerdict::Block) {
                run.update([&](PipelineState& current) { current.iterateBlockedCategory = policy.category; });
                return ChangeOutcome::AupBlocked;
            }
            if (policy.verdict == PolicyVerdict::Flag) disclosure = policy.category;
        }
        // The steps above can take seconds, so the run may have been replaced in the meantime.
        return run.current() ? ChangeOutcome::Started : ChangeOutcome::Error;
    } catch (const std::exception& error) {
        diagnose(std::string("[lumra] iterate preflight failed: ") + error.what());
        return ChangeOutcome::Error;
    }
}

// The state is asked first and the stored record second. A record that cannot be read counts as
// having no backend.
bool PipelineFlow::productHasBackend(const PipelineState& state) const {
    if (state.hasBackend) return true;
    if (!state.currentProjectId) return false;
    const auto record = services_.projects.find(*state.currentProjectId);
    return record.ok() && record.value().hasBackend;
}

// Also puts the phase back to Build, as a successful change does. A run that is no longer current
// cannot overwrite the state of its successor, because everything goes through run.update.
void PipelineFlow::failChange(const PipelineRun& run, std::string error, std::optional<std::string> detail) {
    run.update([&](PipelineState& state) {
        state.status = PipelineStatus::Error;
        state.phaseMode = PhaseMode::Build;
        state.error = std::move(error);
        state.errorDetail = std::move(detail);
        state.buildPid.reset();
    });
}

void PipelineFlow::failAtSpendingCap(const PipelineRun& run, const SpendingCap& spending) {
    failChange(run, spendingCapReached(spending.limitUsd(), services_.language()));
}

void PipelineFlow::runChangeRequest(const PipelineRun& run, const std::string& request,
                                    const IterateOptions& options) {
    const auto language = services_.language();
    const auto state = services_.pipeline.get();
    const std::string folder = *state.projectDir;
    std::optional<ProjectRecord> record;
    if (state.currentProjectId)
        if (auto found = services_.projects.find(*state.currentProjectId); found.ok()) record = found.value();
    const bool hadBackend = productHasBackend(state);
    // The baseline for finding new migrations, so it must be taken before the agent writes files.
    // Without a recorded list, the files in the folder count as applied: with 0001 there and 0002
    // written by the agent, only 0002 is new.
    const auto applied = record && !record->appliedMigrations.empty() ? record->appliedMigrations
                                                                       : listMigrationFiles(folder);

    ChangeRequest change;
    change.request = request;
    change.currentSpec = state.spec.value_or("");
    change.folder = folder;
    change.language = language;
    change.changelog = readChangelog(folder);
    change.hasBackend = hadBackend;
    change.model = std::string(kStandardModel);
    change.multiplayer = state.isMultiplayer;
    change.images = options.images;
    change.admin = state.isAdmin;
    change.stop = run.stop();
    change.scope = options.scope;
    SpendingCap* const spending = options.spending.get();
    // The agent gets what is left of the cap: with a limit of 5 and 2 already spent, it may use 3.
    if (spending) change.maxBudgetUsd = spending->limitUsd() - spending->spentUsd();

    RunResult result = runChange(services_.agent, change, progressFor(run), pidKeeper(run));
    // Booked before the check for a current run, so that a repair which was replaced still pays
    // for what it used.
    if (spending) spending->spend(result.costUsd);
    double runCost = result.costUsd;
    std::string productModel(kStandardModel);
    if (!run.current()) return;
    if (result.error == kStuckLoopError) {
        if (result.loopDetail) {
            const auto telemetry = loopTelemetryRecord(
                *result.loopDetail, 1, static_cast<double>(services_.nowMs() - state.buildStartedAt.value_or(0)),
                "iterate");
            services_.background([this, telemetry, consent = services_.telemetryConsent(),
                                  token = services_.session.get().lumraToken] {
                sendLoopTelemetry(services_.cloud, services_.http, consent, token, telemetry);
            });
        }
        // A new migration may already be half applied by hand-written code;
        // a second agent on top of it would only make that worse.
        const bool addedMigration = !newMigrationFiles(listMigrationFiles(folder), applied).empty();
        // The limit is strict: a stuck run that cost 5.99 is tried again, one that cost 6.00 is
        // not. A cap that has been reached rules out the retry as well.
        if (!addedMigration && result.costUsd < kStrongerRetryLimitUsd && !(spending && spending->reached())) {
            logMessage(run, language == "en" ? "[model] retrying with a stronger model…"
                                             : "[model] daha güçlü bir modelle yeniden deneniyor…");
            change.model = std::string(kBestModel);
            // Worked out anew, because the first run has used part of the cap.
            if (spending) change.maxBudgetUsd = spending->limitUsd() - spending->spentUsd();
            RunResult stronger = runChange(services_.agent, change, progressFor(run), pidKeeper(run));
            if (spending) spending->spend(stronger.costUsd);
            runCost += stronger.costUsd;
            if (!run.current()) return;
            // If the stronger model fails too, result keeps the stuck-loop error of the first run,
            // and only the cost of the second is added.
            if (stronger.ok) {
                result = std::move(stronger);
                // Passed to checkProduct below, which has to know which model made the change.
                productModel = std::string(kBestModel);
            }
        }
    }
    // Tested before result.ok, so reaching the cap fails the change even if the agent finished its
    // work.
    if (spending && spending->reached()) return failAtSpendingCap(run, *spending);
    if (!result.ok) return failChange(run, result.error.empty() ? "Değişiklik uygulanamadı." : result.error);

    // The schema comes before the functions are deployed, and neither happens for a failed agent
    // run. On false the state needs no further handling here.
    if (!applyChangeMigrations(run, record, hadBackend, applied)) return;
    if (record) deployFunctionsOfRun(run, record->id);

    const std::string written = readProductSpec(folder);
    // If the folder has no readable spec, the request is worked into the old one, using the
    // original text when the change was resumed.
    const std::string spec = !written.empty() ? written
                                              : specWithChange(state.spec.value_or(""), options.resumeOf.value_or(request),
                                                               options.healFlow, language);
    const auto features = parseFeatureList(spec);
    const std::string changelog = readChangelog(folder);
    if (!run.current()) return;

    // Read again because applyChangeMigrations may have set hasBackend; the first copy would hide
    // a new backend from the review.
    const auto now = services_.pipeline.get();
    // Once a product counts as having an admin area, it keeps that even if this change removes the
    // table.
    const bool admin = now.isAdmin || usesAdminTable(folder);
    const ReviewTraits traits{now.hasBackend, now.hasStorage, now.hasPayments, now.isMultiplayer, admin};
    const auto checks = checkProduct(run, spec, traits, productModel, spending);
    if (!checks) return;
    // The checks may pay for repairs out of the same cap, so it is tested a second time.
    if (spending && spending->reached()) return failAtSpendingCap(run, *spending);
    const RegressionSignal signal =
        regressionSignal(folder, language, [this, run](std::string_view message) { logMessage(run, message); });
    const auto review = mergeSecretFindings(checks->review, scanSecrets(folder), language);
    // Adds to the cost from before the change: 2.00 so far, 0.80 for the agent runs and 0.30 for
    // repairs make 3.10. The cost of a failed first attempt is part of runCost.
    const double cost = state.costUsd + runCost + checks->repairCostUsd;
    if (!run.current()) return;

    // Everything is set in one update, so a reader never sees Done together with the old spec or
    // test result.
    if (!run.update([&](PipelineState& current) {
            current.status = PipelineStatus::Done;
            current.phaseMode = PhaseMode::Build;
            current.spec = spec;
            current.summary = result.text;
            current.costUsd = cost;
            current.testStatus = checks->smoke.status;
            current.testDetail = checks->smoke.detail;
            current.regressionSignal = signal;
            current.reviewResult = review.result;
            current.features = features;
            current.changelog = changelog;
            current.isAdmin = admin;
            current.buildPid.reset();
        }))
        return;
    if (!record) return;
    // Read again: the schema step may have changed the record.
    auto stored = services_.projects.find(record->id);
    // The pipeline state is already complete at this point, so a record that cannot be read ends
    // the method without failing the change.
    if (!stored.ok()) return;
    ProjectRecord changed = std::move(stored).value();
    changed.spec = spec;
    changed.summary = result.text;
    changed.testStatus = checks->smoke.status;
    changed.regressionSignal = signal;
    changed.reviewVerdict = review.result.verdict;
    changed.reviewSummary = review.result.summary;
    changed.reviewSeverity = review.result.severity;
    changed.costUsd = cost;
    // Set again so that the full write below keeps the live version marked as outdated.
    changed.deployStale = true;
    changed.features = features;
    changed.specUpdatedAt = services_.nowMs();
    changed.isAdmin = admin;
    if (const auto recorded = services_.projects.update(changed.id, toJson(changed)); !recorded.ok())
        diagnose("[lumra] iterate: the changed product could not be recorded: " + recorded.error());
}

}  // namespace lumra::app

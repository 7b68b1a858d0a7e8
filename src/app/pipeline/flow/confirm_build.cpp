/*
 * Turns an approved specification into a finished, recorded product. confirmBuild claims a run,
 * checks the tools, moves the state to Building and calls buildProduct, which takes the backend
 * steps, build passes, checks and recording in order and stops at the first step that does not
 * succeed. The steps leave their results in the pipeline state, so later ones read it afresh
 * instead of sharing one copy. checkProduct gets its specification, traits and model as arguments,
 * which lets it serve changed products as well as new ones.
 */
#include <exception>

#include "app/backend/migrations.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/pipeline/flow/product_record.h"
#include "app/pipeline/gates/gate_phase.h"
#include "app/pipeline/gates/gate_run.h"
#include "app/pipeline/gates/review_gate.h"
#include "app/pipeline/gates/secret_scan.h"
#include "app/pipeline/gates/test_gate.h"
#include "app/pipeline/gates/test_inventory.h"
#include "app/prompts/spec_traits.h"
#include "app/foundation/diagnostics.h"
#include "app/foundation/random_id.h"
#include "app/workspace/feature_list.h"
#include "app/workspace/product_files.h"

namespace lumra::app {

namespace {

// A finished product the registry did not take; the snapshot keeps it
// resumable, and resuming records it again.
constexpr std::string_view kProductNotRecorded = "product-record-failed";

}  // namespace

void PipelineFlow::confirmBuild(bool remote) {
    std::optional<std::string> pendingDecision;
    PipelineRun run;
    // The run is claimed inside the same update that tests the state, so the tests and the new run
    // id belong to one version of it. A refusal comes before beginRun and leaves the earlier run
    // undisturbed.
    const bool began = services_.pipeline.update([&](PipelineState& state) {
        if (!state.spec || !state.projectDir || blocksChanges(state)) return false;
        // Copied out now because the second update clears the field; it is settled only once the
        // tools are known to be there.
        pendingDecision = state.decisionClientId;
        run = beginRun(state);
        return true;
    });
    if (!began || !toolsPresent(run, true)) return;

    // This only requests the stop and does not wait for the polling task, so it also works when
    // that very task called confirmBuild.
    stopApprovalPolling();
    if (!remote) settleInBackground(std::move(pendingDecision), DecisionAnswer::Approved);

    const bool started = run.update([&](PipelineState& state) {
        // An id from an earlier attempt is kept, so a resumed build deploys to and is recorded as
        // the same product.
        if (!state.buildClientId) state.buildClientId = newUuid();
        const auto traits = specTraits(*state.spec);
        state.status = PipelineStatus::Building;
        state.phaseMode = PhaseMode::Build;
        state.runLane = PhaseMode::Build;
        state.error.reset();
        state.errorDetail.reset();
        state.missingNodeTool.reset();
        state.decisionClientId.reset();
        state.buildActivityKey = ActivityKey::Start;
        state.buildStartedAt = services_.nowMs();
        state.buildLog = BuildLog();
        // With a plan of 4 steps a new build starts at 1, while one whose passes are already done
        // starts at 5, past the last step. Without a plan it is 0.
        state.planStep = state.plan.empty() ? 0 : state.scaffoldResult ? static_cast<int>(state.plan.size()) + 1 : 1;
        state.hasBackend = traits.backend;
        state.hasStorage = traits.storage;
        state.hasPayments = traits.payments;
        state.isPwa = traits.pwa;
        state.isMultiplayer = traits.multiplayer;
        state.isAdmin = traits.admin;
    });
    if (!started) return;
    // Written after the update, so the state handed over already carries the buildClientId that a
    // resumed build must reuse.
    writeSnapshot(run);
    try {
        buildProduct(run);
    } catch (const std::exception& error) {
        fail(run, error.what());
    }
}

void PipelineFlow::buildProduct(const PipelineRun& run) {
    if (!provisionForBuild(run)) return;
    // A scaffoldResult left by an earlier attempt means the passes are done, so a resumed build
    // does not run and pay for them again.
    if (!services_.pipeline.get().scaffoldResult && !runBuildPasses(run)) return;
    if (!applySchemaForBuild(run)) return;
    deployFunctionsOfRun(run, *services_.pipeline.get().buildClientId);
    // Moves the shown step past the end, to 5 for a plan of 4, and also tests the run: a
    // superseded one gets false and stops before the checks.
    if (!run.update([](PipelineState& current) {
            if (!current.plan.empty()) current.planStep = static_cast<int>(current.plan.size()) + 1;
        }))
        return;
    const auto built = services_.pipeline.get();
    const ReviewTraits traits{built.hasBackend, built.hasStorage, built.hasPayments, built.isMultiplayer,
                              built.isAdmin};
    const auto checks = checkProduct(run, *built.spec, traits, buildModelOf(built));
    if (!checks) return;
    finish(run, checks->smoke, checks->review, checks->repairCostUsd);
}

std::optional<PipelineFlow::ProductChecks> PipelineFlow::checkProduct(const PipelineRun& run, const std::string& spec,
                                                                     const ReviewTraits& traits,
                                                                     const std::string& productModel,
                                                                     SpendingCap* spending) {
    const auto folder = services_.pipeline.get().projectDir;
    if (!folder) return std::nullopt;
    GateRun gate{services_.agent, services_.processes, *folder, services_.language(), productModel,
                 GateHooks{}, SmokeTimeLimits{}};
    gate.hooks.run = run;
    gate.hooks.enterPhase = [this, run](GatePhase phase) {
        run.update([&](PipelineState& current) { enterGatePhase(current, phase, services_.nowMs()); });
    };
    gate.hooks.onProgress = progressFor(run);
    gate.hooks.onAgentStarted = pidKeeper(run);
    gate.hooks.spending = spending;

    const auto tests = testAndRepair(gate);
    // A result can arrive after the run was superseded, so having one is not enough to go on.
    if (!tests || !run.current()) return std::nullopt;
    if (tests->smoke.toolMissing) {
        missingCheckTool(run);
        return std::nullopt;
    }
    const auto review = reviewAndRepair(gate, spec, traits, tests->smoke);
    if (!review || !run.current()) return std::nullopt;
    if (review->smoke.toolMissing) {
        missingCheckTool(run);
        return std::nullopt;
    }
    // The review's smoke result is the one passed on, because its repair may have changed the
    // product after the first tests. Repair costs add up: 0.40 for the tests and 0.25 for the
    // review give 0.65.
    return ProductChecks{review->smoke, review->review, tests->repairCostUsd + review->repairCostUsd};
}

// scaffoldResult and the snapshot are left alone, so a first build that is retried can go straight
// past its build passes.
void PipelineFlow::missingCheckTool(const PipelineRun& run) {
    run.update([](PipelineState& state) {
        // The phase stays: its retry runs the build or the change again.
        state.status = PipelineStatus::NoNode;
        state.missingNodeTool = NodeTool::Npm;
        state.buildPid.reset();
    });
}

void PipelineFlow::finish(const PipelineRun& run, const SmokeResult& smoke, const ReviewReport& reviewed,
                          double repairCostUsd) {
    const auto language = services_.language();
    const auto state = services_.pipeline.get();
    const std::string folder = *state.projectDir;
    // The specification in the product folder wins over the approved text, which is used only when
    // the file gives nothing.
    const std::string written = readProductSpec(folder);
    const std::string spec = written.empty() ? *state.spec : written;
    const auto features = parseFeatureList(spec);
    const std::string changelog = readChangelog(folder);
    const RegressionSignal signal =
        regressionSignal(folder, language, [this, run](std::string_view message) { logMessage(run, message); });
    // Secrets found in the folder are merged into the review first, so the record and the screen
    // both show the merged verdict.
    const auto review = mergeSecretFindings(reviewed, scanSecrets(folder), language);
    // Earlier cost, build passes and check repairs together: 1.20 + 0.80 + 0.30 gives 2.30. The
    // update below stores this sum and sets scaffoldCostUsd to 0, so the 0.80 is not counted a
    // second time later.
    const double cost = state.costUsd + state.scaffoldCostUsd + repairCostUsd;
    const std::string summary = state.scaffoldResult ? state.scaffoldResult->text : std::string();
    const std::string id = *state.buildClientId;
    // The last test before the registry is written, so a build cancelled during the reading and
    // scanning above is not recorded.
    if (!run.current()) return;

    // The record comes first: until it is stored, the snapshot is the only
    // way back to a finished, paid-for product.
    ProjectRecord record = productRecordOf(state, spec, cost, services_.nowMs());
    record.summary = summary;
    record.testStatus = smoke.status;
    record.regressionSignal = signal;
    record.reviewVerdict = review.result.verdict;
    record.reviewSummary = review.result.summary;
    record.reviewSeverity = review.result.severity;
    // The build applied its schema before the checks, so the migration files in the folder are
    // noted as applied.
    if (record.hasBackend) record.appliedMigrations = listMigrationFiles(folder);
    if (const auto added = services_.projects.add(std::move(record)); !added.ok()) {
        diagnose("[lumra] confirmBuild: the finished product could not be recorded: " + added.error());
        return fail(run, std::string(kProductNotRecorded));
    }

    run.update([&](PipelineState& current) {
        current.status = PipelineStatus::Done;
        current.spec = spec;
        current.summary = summary;
        current.costUsd = cost;
        current.testStatus = smoke.status;
        current.testDetail = smoke.detail;
        current.regressionSignal = signal;
        current.reviewResult = review.result;
        current.features = features;
        current.changelog = changelog;
        // The marks of completed build steps go together. A scaffoldResult left here would make
        // the next build skip its passes.
        current.backendProvisioned = false;
        current.scaffoldResult.reset();
        current.scaffoldPartial = false;
        current.scaffoldCostUsd = 0;
        current.scaffoldPasses = 0;
        current.migrationsApplied = false;
        current.buildPid.reset();
        current.currentProjectId = id;
    });
    // Only now does the registry hold the product, so nothing is left to resume.
    snapshot_.remove();
    if (state.hasBackend) heartbeatInBackground(id);
}

}  // namespace lumra::app

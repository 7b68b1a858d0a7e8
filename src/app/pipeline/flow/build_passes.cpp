/*
 * Runs the agent passes that build a new product's scaffold and decides after them whether to go
 * on, switch model or stop. runBuildPasses turns the pipeline state into one BuildRequest and
 * reuses it for every pass; cost and pass count are written back to the state after a pass, so a
 * resumed build goes on counting from there. A pass that ran out of turns is continued while the
 * budget allows, and a stuck loop may get one try with the stronger model. When the budget ends
 * first, recordUnfinished turns the partial product into a project record and drops the snapshot.
 */
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/pipeline/flow/product_record.h"
#include "app/agent/loop_detector.h"
#include "app/agent/loop_telemetry_record.h"
#include "app/pipeline/build_budget.h"
#include "app/prompts/build_prompt.h"
#include "app/prompts/spec_traits.h"
#include "app/cloud/loop_telemetry.h"
#include "app/workspace/product_files.h"

namespace lumra::app {

namespace {

constexpr std::string_view kBudgetReached = "claude-budget-reached";

// The state must already hold a spec and a project folder, since both optionals are dereferenced
// unchecked. Model and continuation are left out here because they change from pass to pass.
BuildRequest buildRequestOf(const PipelineState& state, std::string language, std::stop_token stop) {
    const auto traits = specTraits(*state.spec);
    BuildRequest request;
    request.spec = *state.spec;
    request.folder = *state.projectDir;
    request.language = std::move(language);
    // Without a backend in the spec, request.backend stays unset rather than holding a set of
    // false traits.
    if (traits.backend)
        request.backend = BackendTraits{traits.entities, traits.storage, traits.payments, traits.admin,
                                        traits.adminEmail};
    request.archetype = traits.archetype;
    request.pwa = traits.pwa;
    request.multiplayer = traits.multiplayer;
    request.referenceImages = state.referenceImages;
    request.referenceUrl = state.referenceUrl;
    request.brandImages = state.brandImages;
    request.plan = state.plan;
    request.stop = std::move(stop);
    return request;
}

}  // namespace

bool PipelineFlow::runBuildPasses(const PipelineRun& run) {
    const auto language = services_.language();
    const auto state = services_.pipeline.get();
    // Both counters start from the stored values: a build resumed after 2 passes makes its next
    // one number 3, measured against the same limits.
    double spent = state.scaffoldCostUsd;
    int passes = state.scaffoldPasses;
    const BuildQuality quality = state.buildQuality;
    // Only a partial scaffold is checked before the first pass; a build that has not started gets
    // one pass in any case.
    if (state.scaffoldPartial && !withinBudget(spent, passes, quality)) {
        recordUnfinished(run);
        return false;
    }

    BuildRequest request = buildRequestOf(state, language, run.stop());
    std::string model = buildModelOf(state);
    // Works on request, spent and passes by reference, so the loop condition below sees the new
    // totals. An empty result means that the run's state update was refused, and the caller must
    // then leave without touching the state.
    const auto pass = [&](bool continuation, const std::string& passModel) -> std::optional<RunResult> {
        request.continuation = continuation;
        request.model = passModel;
        RunResult result = runBuild(services_.agent, request, progressFor(run), pidKeeper(run));
        spent += result.costUsd;
        ++passes;
        if (!run.update([&](PipelineState& current) {
                current.scaffoldCostUsd = spent;
                current.scaffoldPasses = passes;
                current.buildPid.reset();
                // Stays set until the scaffold succeeds, so that a resumed build passes
                // continuation = true instead of starting over.
                if (result.error == "claude-max-turns") current.scaffoldPartial = true;
            }))
            return std::nullopt;
        writeSnapshot(run);
        return result;
    };

    auto result = pass(state.scaffoldPartial, model);
    // Each round raises passes and adds its cost before the condition is tested again.
    while (result && result->error == "claude-max-turns" && withinBudget(spent, passes, quality))
        result = pass(true, model);
    if (!result) return false;

    if (result->error == kStuckLoopError) {
        if (result->loopDetail) {
            // A missing start time falls back to the current time, which gives a duration near
            // zero.
            const auto startedAt = services_.pipeline.get().buildStartedAt.value_or(services_.nowMs());
            const auto record = loopTelemetryRecord(*result->loopDetail, passes,
                                                    static_cast<double>(services_.nowMs() - startedAt), "scaffold");
            // Fire and forget: the retry with the stronger model must not
            // wait for the telemetry request.
            services_.background([this, record, consent = services_.telemetryConsent(),
                                  token = services_.session.get().lumraToken] {
                sendLoopTelemetry(services_.cloud, services_.http, consent, token, record);
            });
        }
        // The comparison with half the budget is strict: with a budget of 20, a build that has
        // spent 9.99 is retried and one at 10 is not.
        if (model != kBestModel && spent < buildBudgetUsd(quality) / 2 && passes < kMaxBuildPasses) {
            logMessage(run, language == "en" ? "[model] retrying with a stronger model…"
                                             : "[model] daha güçlü bir modelle yeniden deneniyor…");
            const std::string stronger(kBestModel);
            auto escalated = pass(true, stronger);
            if (!escalated) return false;
            if (escalated->ok) {
                result = escalated;
                model = stronger;
                // The review must be done by the other model than this one,
                // also after a resume.
                run.update([&](PipelineState& current) { current.buildModel = stronger; });
                // The snapshot is written again because pass() wrote its own before buildModel
                // changed.
                writeSnapshot(run);
            } else if (escalated->error == "claude-max-turns") {
                // Taken over so that the budget check below sees it. After other failures of the
                // retry, result keeps the stuck-loop error, and that is what gets reported.
                result = escalated;
            }
        }
    }

    if (!result->ok) {
        if (result->error == "claude-max-turns" && !withinBudget(spent, passes, quality)) {
            recordUnfinished(run);
            return false;
        }
        fail(run, result->error.empty() ? "Prototip kurulamadı." : result->error);
        return false;
    }
    if (!run.update([&](PipelineState& current) {
            // spent covers the whole scaffold, including passes from before a resume and the
            // failed ones.
            current.scaffoldResult = ScaffoldResult{result->text, spent};
            current.scaffoldPartial = false;
        }))
        return false;
    writeSnapshot(run);
    return true;
}

// Ends a build whose budget is used up. The product then lives on as a project record, with the
// pipeline in the Error state and pointing at it.
void PipelineFlow::recordUnfinished(const PipelineRun& run) {
    const auto state = services_.pipeline.get();
    if (!run.current() || !state.buildClientId) return;
    const std::string folder = *state.projectDir;
    const std::string written = readProductSpec(folder);
    // The spec file in the folder wins over the state's copy, which serves only when the file
    // yields nothing.
    ProjectRecord record = productRecordOf(state, written.empty() ? *state.spec : written,
                                           state.costUsd + state.scaffoldCostUsd, services_.nowMs());
    // Id and cost are copied out before the record is moved into the store.
    const std::string id = record.id;
    const double cost = record.costUsd;
    if (!services_.projects.add(std::move(record)).ok()) {
        // Without a record the snapshot is the only way back to the product.
        fail(run, std::string(kBudgetReached));
        return;
    }
    if (run.update([&](PipelineState& current) {
            current.status = PipelineStatus::Error;
            current.error = std::string(kBudgetReached);
            // The total now includes the scaffold: 1.50 before it and 8.00 for the passes give
            // 9.50.
            current.costUsd = cost;
            current.currentProjectId = id;
            current.buildPid.reset();
        }))
        snapshot_.remove();
}

}  // namespace lumra::app

/*
 * Starts change runs from something other than a freshly typed request: a described problem, an
 * interrupted change, or a change that stopped at a missing tool. All three hand over to
 * iterate(), which blocks until the run is over, and differ in the text and options they pass. The
 * two that repeat a change take the request, its images and its heal fields from
 * state.lastIterate, and do nothing with it unless it was made in the folder now open.
 */
#include <future>

#include "app/backend/live_signals.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/product/changes/report_prompt.h"
#include "app/prompts/resume_wrapper.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// The last request, when it belongs to the open product.
std::optional<LastIterate> lastChangeOfOpenProduct(const PipelineState& state) {
    if (!state.lastIterate || !state.projectDir || state.lastIterate->projectDir != *state.projectDir)
        return std::nullopt;
    return state.lastIterate;
}

}  // namespace

void PipelineFlow::reportBug(std::string text) {
    const std::string report = trimmed(text);
    const auto state = services_.pipeline.get();
    if (!state.projectDir || report.empty() || blocksChanges(state)) return;

    ReportContext context;
    if (state.currentProjectId) {
        const BackendContext backend{services_.cloud, services_.http, services_.clock,
                                     services_.session.get().lumraToken};
        const std::string id = *state.currentProjectId;
        // Both lambdas hold `backend` and `id` by reference. That works because a future from
        // std::async waits in its destructor, so neither thread outlives this block even when a
        // get() throws.
        auto health = std::async(std::launch::async, [&] { return fetchBackendHealth(backend, id); });
        auto errors = std::async(std::launch::async, [&] { return fetchBackendErrors(backend, id); });
        context.appStatus = appStatusOf(health.get());
        // A failed read leaves the context's list as it was, and the report goes out without it.
        if (auto groups = errors.get(); groups.ok()) context.errors = std::move(groups).value();
        if (const auto record = services_.projects.find(id); record.ok()) context.stale = record.value().deployStale;
    }
    const auto language = services_.language();
    IterateOptions options;
    options.healFlow = "report";
    options.healKind = HealKind::Report;
    options.healSummary = HealSummary{HealSummaryKind::Report, report};
    iterate(reportPrompt(report, context, language), std::move(options));
}

void PipelineFlow::resumeIterate() {
    const auto state = services_.pipeline.get();
    const auto last = lastChangeOfOpenProduct(state);
    if (!last) return;
    // An interrupted repair of live errors goes on as it began: contained,
    // within its own spending limit, and finished as a repair.
    const bool repair = last->healKind == HealKind::Autoheal;
    // The run id and product are captured here when the repair's run starts, so this is declared
    // ahead of the options and read only after iterate() has returned.
    std::optional<RepairStart> started;
    IterateOptions options = repair ? repairOptions(last->healFlow.value_or(""), started) : IterateOptions{};
    options.resumeOf = last->request;
    options.healFlow = last->healFlow;
    options.healKind = last->healKind;
    options.healSummary = state.selfHealSummary;
    options.images = last->images;
    // The options are moved into iterate(), so this copy of the pointer keeps the limit within
    // reach for finishRepair.
    const auto spending = options.spending;
    iterate(resumeWrapper(last->request, services_.language()), std::move(options));
    if (last->healKind == HealKind::Report)
        services_.pipeline.update([](PipelineState& current) { current.selfHealFlow.reset(); });
    // The user chose to go on with it, so it no longer counts as automatic.
    if (repair && started) finishRepair(*started, last->healFlow.value_or(""), *spending, false);
}

void PipelineFlow::retryChange() {
    const auto state = services_.pipeline.get();
    const auto last = lastChangeOfOpenProduct(state);
    // This happens before the request is looked at, so a missing request or an automatic repair,
    // which is not repeated, still leaves the missing-tool screen for the finished product.
    services_.pipeline.update([](PipelineState& current) {
        current.status = PipelineStatus::Done;
        current.phaseMode = PhaseMode::Build;
        current.missingNodeTool.reset();
    });
    if (!last || last->healKind == HealKind::Autoheal) return;
    IterateOptions options;
    options.healFlow = last->healFlow;
    options.healKind = last->healKind;
    options.healSummary = state.selfHealSummary;
    options.images = last->images;
    iterate(last->request, std::move(options));
}

}  // namespace lumra::app

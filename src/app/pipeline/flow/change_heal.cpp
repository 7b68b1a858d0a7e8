/*
 * Repairs a running product by sending a change request through iterate, then settles the result.
 * healProd checks the limits, builds the options and calls iterate, which returns only when the
 * change has ended; finishRepair then books the cost, publishes the repaired version if the
 * product was live, and stores and reports the outcome. The two halves are linked by a
 * RepairStart, which names the run and product, and by a SpendingCap that both the change run and
 * this code hold.
 */
#include "app/foundation/diagnostics.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/product/heal/heal_notify.h"
#include "app/product/heal/heal_prompt.h"

namespace lumra::app {

// The outcome callback writes to started by reference, so the caller must keep that variable alive
// until iterate has returned.
IterateOptions PipelineFlow::repairOptions(const std::string& flow, std::optional<RepairStart>& started) {
    IterateOptions options;
    options.healFlow = flow;
    options.healKind = HealKind::Autoheal;
    options.healSummary = HealSummary{HealSummaryKind::Flow, flow};
    // The request quotes what visitors logged: the run may read and edit the
    // product's files and nothing else.
    options.scope = RunScope::Contained;
    options.spending = std::make_shared<SpendingCap>(kRepairCapUsd);
    options.onOutcome = [this, &started](ChangeOutcome outcome) {
        if (outcome != ChangeOutcome::Started) return;
        const auto state = services_.pipeline.get();
        // The run id is taken when the change starts; finishRepair compares it later to tell
        // whether the state still belongs to this repair.
        if (state.currentProjectId) started = RepairStart{state.runId, *state.currentProjectId};
    };
    return options;
}

// True means that a repair ran, not that it worked; the outcome is in the state and the repair
// history.
bool PipelineFlow::healProd(const RepairPlan& plan, std::string_view language, bool automatic) {
    if (plan.targets.empty()) return false;
    const auto state = services_.pipeline.get();
    // An early look only. iterate tests for a busy pipeline again inside its state update.
    if (!state.projectDir || !state.currentProjectId || blocksChanges(state) || preflight_.load()) return false;
    const std::string productId = *state.currentProjectId;
    if (repairSpending_.lastDayUsd(productId, services_.nowMs()) >= kDailyRepairCapUsd) return false;

    const std::string flow = healFlowOf(plan);
    std::optional<RepairStart> started;
    IterateOptions options = repairOptions(flow, started);
    // A second handle on the cap, taken before options is moved away, so that the amount spent can
    // be read afterwards.
    const auto spending = options.spending;
    iterate(healPrompt(plan, language), std::move(options));
    if (!started) {
        services_.pipeline.update([&](PipelineState& current) {
            // The mark is cleared only while it still names this flow and product, which leaves
            // another repair's mark alone.
            if (current.selfHealFlow != flow || current.currentProjectId != productId) return false;
            current.selfHealFlow.reset();
            return true;
        });
        return false;
    }
    // The errors count as handled once a repair has run, whatever its result. A failed write is
    // logged and does not stop the settlement.
    if (const auto added = services_.handledErrors.add(started->productId, planKeys(plan)); !added.ok())
        diagnose("[lumra] healProd: the repaired errors could not be recorded: " + added.error());
    finishRepair(*started, flow, *spending, automatic);
    return true;
}

void PipelineFlow::finishRepair(const RepairStart& start, const std::string& flow, const SpendingCap& spending,
                                bool automatic) {
    // Booked before the outcome is known, so failed repairs count towards the daily limit that
    // healProd checks.
    if (const auto kept = repairSpending_.add(start.productId, services_.nowMs(), spending.spentUsd()); !kept.ok())
        diagnose("[lumra] repair: its cost could not be recorded: " + kept.error());

    const auto after = services_.pipeline.get();
    const bool own = after.runId == start.runId && after.currentProjectId == start.productId;
    const bool fixed = own && after.status == PipelineStatus::Done && after.testStatus != TestStatus::Fail;
    // A fix starts as NotLive and becomes Live only if publishing succeeds; a product without a
    // live address therefore stays NotLive.
    HealOutcome outcome = fixed ? HealOutcome::NotLive : HealOutcome::Failed;
    if (fixed) {
        const auto record = services_.projects.find(start.productId);
        const bool wasLive = record.ok() && record.value().deployUrl && !record.value().deployUrl->empty();
        if (wasLive) {
            if (publish(std::nullopt, false)) {
                outcome = HealOutcome::Live;
            } else if (!after.shipGateAsk) {
                // The product tab asks about the gate when the user publishes;
                // a repair in the background does not.
                services_.pipeline.update([](PipelineState& state) { state.shipGateAsk.reset(); });
            }
        }
    }
    if (outcome == HealOutcome::Live)
        if (const auto logged = services_.projects.recordHealSuccess(start.productId); !logged.ok())
            diagnose("[lumra] repair: its success could not be recorded: " + logged.error());

    // Kept before the result is shown, so that the panel reloading on it
    // finds this repair.
    if (const auto kept =
            services_.repairHistory.add(start.productId, RepairRecord{services_.nowMs(), flow, outcome, automatic});
        !kept.ok())
        diagnose("[lumra] repair: it could not be added to the product's history: " + kept.error());

    // NotLive also gives ok = false; outcome is what tells it apart from a failed repair.
    const bool ok = outcome == HealOutcome::Live;
    services_.pipeline.update([&](PipelineState& state) {
        // If another product is open by now, its state stays untouched, but the notification below
        // is still sent.
        if (state.currentProjectId != start.productId) return false;
        state.selfHealFlow.reset();
        state.selfHealResult = SelfHealResult{flow, ok, outcome};
        return true;
    });
    // Flow, result and token are captured by value because the task may outlive this call.
    services_.background([this, flow, ok, token = services_.session.get().lumraToken] {
        notifySelfHeal(BackendContext{services_.cloud, services_.http, services_.clock, token}, flow, ok);
    });
}

}  // namespace lumra::app

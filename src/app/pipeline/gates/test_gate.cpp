/*
 * Alternates the smoke test with repair runs until the product passes or the repairs are used up.
 * The hooks announce each phase, permit or refuse a repair, take its cost and tell whether the
 * work still counts. Leaving the loop by `break` returns the last failing result, while a run that
 * is no longer current returns nothing.
 */
#include "app/pipeline/gates/test_gate.h"

#include "app/pipeline/gates/repair_prompts.h"

namespace lumra::app {

std::optional<TestGateOutcome> testAndRepair(const GateRun& gate) {
    const auto& hooks = gate.hooks;
    const auto smokeTest = [&] { return runSmokeTest(gate.processes, gate.folder, hooks.run.stop(), gate.limits); };

    hooks.enter(GatePhase::Testing);
    TestGateOutcome outcome{smokeTest(), 0};
    if (!hooks.current()) return std::nullopt;

    // A missing npm is not the product's fault: no repair can mend it.
    for (int repairs = 0;
         outcome.smoke.status == TestStatus::Fail && !outcome.smoke.toolMissing && repairs < kMaxTestRepairs;
         ++repairs) {
        hooks.enter(GatePhase::Healing);
        const auto prompt =
            repairPrompt(outcome.smoke.kind.value_or(SmokeStep::Test), outcome.smoke.detail, gate.language);
        auto repair = runOptionsFor(RunKind::Repair, prompt, gate.folder.string(), gate.productModel);
        repair.stop = hooks.run.stop();
        if (!hooks.mayRepair(repair)) break;
        const auto run = gate.runner.runStreamed(repair, hooks.onProgress, hooks.onAgentStarted);
        outcome.repairCostUsd += run.costUsd;
        // Reported before the two checks below, so the cost of a repair that failed or was
        // superseded still counts.
        hooks.spent(run.costUsd);
        if (!hooks.current()) return std::nullopt;
        if (!run.ok) break;
        hooks.enter(GatePhase::Testing);
        outcome.smoke = smokeTest();
        if (!hooks.current()) return std::nullopt;
    }
    return outcome;
}

}  // namespace lumra::app

#include "app/pipeline/gates/review_gate.h"

#include "app/pipeline/gates/repair_prompts.h"
#include "app/pipeline/gates/test_gate.h"

namespace lumra::app {

ReviewReport runReview(AgentRunner& runner, std::string_view spec, const std::filesystem::path& folder,
                       std::string_view language, const ReviewTraits& traits,
                       const std::optional<std::string>& productModel, std::stop_token stop) {
    auto options = runOptionsFor(RunKind::Review, reviewPrompt(spec, language, traits), folder.string(), productModel);
    options.stop = std::move(stop);
    return parseReviewVerdict(runner.runOnce(options));
}

std::optional<ReviewGateOutcome> reviewAndRepair(const GateRun& gate, std::string_view spec,
                                                 const ReviewTraits& traits, SmokeResult smokeSoFar) {
    const auto& hooks = gate.hooks;
    const auto review = [&] {
        return runReview(gate.runner, spec, gate.folder, gate.language, traits, gate.productModel, hooks.run.stop());
    };

    hooks.enter(GatePhase::Reviewing);
    ReviewGateOutcome outcome{review(), std::move(smokeSoFar), 0};
    if (!hooks.current()) return std::nullopt;
    if (outcome.review.result.verdict != ReviewVerdict::Issues) return outcome;

    hooks.enter(GatePhase::Healing);
    auto repair = runOptionsFor(RunKind::ReviewRepair, reviewRepairPrompt(outcome.review.result.summary, gate.language),
                                gate.folder.string(), gate.productModel);
    repair.stop = hooks.run.stop();
    if (!hooks.mayRepair(repair)) return outcome;
    const auto run = gate.runner.runStreamed(repair, hooks.onProgress, hooks.onAgentStarted);
    outcome.repairCostUsd += run.costUsd;
    hooks.spent(run.costUsd);
    if (!hooks.current()) return std::nullopt;
    if (!run.ok) return outcome;

    const auto tested = testAndRepair(gate);
    if (!tested) return std::nullopt;
    outcome.smoke = tested->smoke;
    outcome.repairCostUsd += tested->repairCostUsd;

    hooks.enter(GatePhase::Reviewing);
    outcome.review = review();
    if (!hooks.current()) return std::nullopt;
    return outcome;
}

}  // namespace lumra::app

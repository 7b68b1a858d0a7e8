/*
 * Turns a pipeline status into the standing of the five gates. A status that is not in the strip
 * list ends the work at once with no result. For the others, the rule table is walked in its own
 * order and each gate is judged by its own row, so a status can have two gates active, or none.
 */
#include "app/pipeline/quality_gates.h"

#include <algorithm>
#include <initializer_list>

namespace lumra::app {

namespace {

using S = PipelineStatus;

struct GateRule {
    QualityGate gate;
    std::initializer_list<S> active;
    std::initializer_list<S> done;
};

// A repair ("healing") is the test gate at work and the observing gate
// catching what went wrong.
const std::array<GateRule, 5> kRules{{
    {QualityGate::Spec, {S::Spec}, {S::ReviewSpec, S::Building, S::Testing, S::Healing, S::Reviewing, S::Done}},
    {QualityGate::Build, {S::Building}, {S::Testing, S::Healing, S::Reviewing, S::Done}},
    {QualityGate::Test, {S::Testing, S::Healing}, {S::Reviewing, S::Done}},
    {QualityGate::Review, {S::Reviewing}, {S::Done}},
    {QualityGate::Observe, {S::Healing}, {S::Reviewing, S::Done}},
}};

constexpr std::array<S, 6> kStatusesWithStrip{S::Spec, S::ReviewSpec, S::Building, S::Healing, S::Testing,
                                              S::Reviewing};

bool contains(std::initializer_list<S> statuses, S status) {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

}  // namespace

std::optional<std::vector<GateStanding>> qualityGates(PipelineStatus status) {
    if (std::find(kStatusesWithStrip.begin(), kStatusesWithStrip.end(), status) == kStatusesWithStrip.end())
        return std::nullopt;
    std::vector<GateStanding> gates;
    for (const auto& rule : kRules) {
        // The active list is asked first, and a status in neither list means pending: Healing
        // gives Spec and Build done, Test and Observe active, Review pending.
        const auto progress = contains(rule.active, status) ? GateProgress::Active
                              : contains(rule.done, status) ? GateProgress::Done
                                                            : GateProgress::Pending;
        gates.push_back({rule.gate, progress});
    }
    return gates;
}

}  // namespace lumra::app

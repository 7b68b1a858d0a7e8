/*
 * Builds the maturity card's step list from the pipeline state and section reports, and recounts
 * it on demand, so the count and percentage always follow the steps held.
 */
#include "app/product/screen/readiness.h"

#include <algorithm>
#include <cmath>

#include "app/product/screen/proof_line.h"

namespace lumra::app {

int Readiness::ready() const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const ReadinessStep& s) { return s.ready; }));
}

int Readiness::percent() const {
    // With no steps, the division below would be zero by zero.
    if (steps.empty()) return 0;
    // One ready step of six gives 16.67, shown as 17.
    return static_cast<int>(std::lround(100.0 * ready() / total()));
}

Readiness readiness(const PipelineState& state, const SectionReports& reports) {
    return Readiness{{
        {ReadinessItem::Built, true},  // the screen is only shown for a built product
        {ReadinessItem::Test, isProven(state)},
        {ReadinessItem::Review, reviewIsClean(state)},
        {ReadinessItem::Backend, state.hasBackend},
        {ReadinessItem::Live, state.deployStatus == DeployStatus::Done},
        {ReadinessItem::Package, reports.dossierReady},
    }};
}

}  // namespace lumra::app

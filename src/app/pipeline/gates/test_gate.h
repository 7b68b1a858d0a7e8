#pragma once

#include <optional>

#include "app/pipeline/gates/gate_run.h"
#include "app/pipeline/gates/smoke_test.h"

namespace lumra::app {

// Automatic repairs after a failed build or failed tests.
inline constexpr int kMaxTestRepairs = 2;

struct TestGateOutcome {
    SmokeResult smoke;  // the last smoke test
    double repairCostUsd = 0;
};

// The test gate: the smoke test, and while it fails, up to kMaxTestRepairs
// repair runs with the product's model, each followed by a new smoke test.
// A repair run that fails ends the repairs. None when the caller stopped or
// is no longer current.
std::optional<TestGateOutcome> testAndRepair(const GateRun& gate);

}  // namespace lumra::app

/*
 * Chooses the gate before a publish; an empty optional equals no verdict, severity or status.
 */
#include "app/publish/ship_gate.h"

namespace lumra::app {

std::optional<ShipGate> shipGateFor(std::optional<ReviewVerdict> reviewVerdict, std::optional<ReviewSeverity> severity,
                                    std::optional<TestStatus> testStatus,
                                    bool hasBackend) {
    // Tested first, so Security wins when both gates would apply.
    if (reviewVerdict == ReviewVerdict::Issues && severity == ReviewSeverity::Critical) return ShipGate::Security;
    if (testStatus == TestStatus::Fail && hasBackend) return ShipGate::Test;
    return std::nullopt;
}

}  // namespace lumra::app

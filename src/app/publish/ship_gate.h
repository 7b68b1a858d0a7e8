#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "app/workspace/product_checks.h"
#include "common/enum_names.h"

namespace lumra::app {

// What holds a publish until the user decides to fix or to publish anyway.
enum class ShipGate { Security, Test };

// The gate the last review and test results put before a publish: a critical
// security finding, or failing tests of a product whose data and sign-in run
// on a backend; none otherwise, and none for a check that has not run.
std::optional<ShipGate> shipGateFor(std::optional<ReviewVerdict> reviewVerdict, std::optional<ReviewSeverity> severity,
                                    std::optional<TestStatus> testStatus,
                                    bool hasBackend);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ShipGate> {
    static constexpr std::array<std::pair<app::ShipGate, std::string_view>, 2> table{{
        {app::ShipGate::Security, "security"}, {app::ShipGate::Test, "test"}}};
};

}  // namespace lumra

#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "common/enum_names.h"

namespace lumra::app {

// What the checks of a build found about a product, as the pipeline holds it
// and the registry stores it.

// The npm build and test run.
enum class TestStatus { Pass, Fail, Skipped };
// Whether real automated tests guard the product, or only its build.
enum class RegressionSignal { Ok, Hollow };
// The code review's answer.
enum class ReviewVerdict { Clean, Issues, Unknown };
enum class ReviewSeverity { Critical, High, Low, None };

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::TestStatus> {
    static constexpr std::array<std::pair<app::TestStatus, std::string_view>, 3> table{{
        {app::TestStatus::Pass, "pass"}, {app::TestStatus::Fail, "fail"}, {app::TestStatus::Skipped, "skipped"}}};
};

template <>
struct EnumNames<app::RegressionSignal> {
    static constexpr std::array<std::pair<app::RegressionSignal, std::string_view>, 2> table{{
        {app::RegressionSignal::Ok, "ok"}, {app::RegressionSignal::Hollow, "hollow"}}};
};

template <>
struct EnumNames<app::ReviewVerdict> {
    static constexpr std::array<std::pair<app::ReviewVerdict, std::string_view>, 3> table{{
        {app::ReviewVerdict::Clean, "clean"},
        {app::ReviewVerdict::Issues, "issues"},
        {app::ReviewVerdict::Unknown, "unknown"}}};
};

template <>
struct EnumNames<app::ReviewSeverity> {
    static constexpr std::array<std::pair<app::ReviewSeverity, std::string_view>, 4> table{{
        {app::ReviewSeverity::Critical, "critical"},
        {app::ReviewSeverity::High, "high"},
        {app::ReviewSeverity::Low, "low"},
        {app::ReviewSeverity::None, "none"}}};
};

}  // namespace lumra

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/live_signals.h"

namespace lumra::app {

// How the published product answers, as a problem report tells the agent.
enum class AppStatus { Healthy, Down, Unknown };

// The live product's health as the report shows it: unknown unless the
// product is published and its health was read.
AppStatus appStatusOf(const std::optional<BackendHealth>& health);

// What the live product says about a reported problem.
struct ReportContext {
    AppStatus appStatus = AppStatus::Unknown;
    std::vector<ErrorGroup> errors;  // as the service listed them
    bool stale = false;              // the latest changes are not published yet
};

// The most error groups a report lists.
inline constexpr std::size_t kReportErrorGroups = 8;

// The change request of a problem report: the founder's words (trimmed) as
// the main signal, then the live product's status, its first error groups
// and whether the latest changes are published, as context. Error groups are
// written by whoever reaches the live product and the prompt runs with full
// tools, so each flow name and message is one line of bounded length.
std::string reportPrompt(std::string_view report, const ReportContext& context, std::string_view language);

}  // namespace lumra::app

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backend/live_signals.h"
#include "app/foundation/state_json.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/heal/repair_history.h"
#include "app/product/health/repair_plan.h"
#include "common/enum_names.h"

namespace lumra::app {

// What the product health panel shows, every choice already made: the view
// only lays it out and picks the words.

// At most this many problem flows are listed; a product can log thousands
// of groups, and the rest are only counted.
inline constexpr std::size_t kPanelProblemLines = 20;

enum class HealthLine { Up, Down };

// The last repair of a live flow: the flow's friendly label (empty when the
// errors named no flow) and how it ended.
struct RepairLine {
    std::string flow;
    HealOutcome outcome = HealOutcome::Failed;
    bool operator==(const RepairLine&) const = default;
};

// A repair that ran, for the list of them: the flow's friendly label (empty
// when its errors named no flow), how it ended, whether the loop started it
// on its own, and when it ended.
struct PastRepair {
    std::string flow;
    HealOutcome outcome = HealOutcome::Failed;
    bool automatic = false;
    std::int64_t atMs = 0;
    bool operator==(const PastRepair&) const = default;
};

// A repair the founder is asked about: the first target's label, the
// expected cost ("$0.80") and the most it may cost before it is stopped.
struct RepairOffer {
    std::string flow;
    std::string cost;
    std::string cap;
    bool operator==(const RepairOffer&) const = default;
};

struct RevenueLines {
    std::string mrr;  // "$1,234.5"
    long long activeSubscribers = 0;
    std::string churn;  // "%4.2"
    bool operator==(const RevenueLines&) const = default;
};

struct PanelNumbers {
    long long users = 0;
    long long newUsers7d = 0;
    std::optional<RevenueLines> revenue;
    bool operator==(const PanelNumbers&) const = default;
};

struct RecordLine {
    std::string name;
    long long count = 0;
    bool operator==(const RecordLine&) const = default;
};

// One problem flow: its label (empty for errors of no flow), its count, the
// last time it happened and its bar's length against the largest count (0
// to 1).
struct ProblemLine {
    std::string label;
    long long count = 0;
    std::optional<std::int64_t> lastAtMs;
    double share = 0;
    bool operator==(const ProblemLine&) const = default;
};

// The problem flows, most frequent first: none listed means no errors in
// the last week; `more` counts the flows left out.
struct ProblemList {
    std::vector<ProblemLine> lines;
    std::size_t more = 0;
    bool operator==(const ProblemList&) const = default;
};

// What the loaded metrics show.
struct MetricsContent {
    PanelNumbers numbers;
    std::vector<RecordLine> records;          // tables holding records
    std::optional<ProblemList> problems;      // none when the service keeps no error log
    bool operator==(const MetricsContent&) const = default;
};

MetricsContent metricsContent(const BackendMetrics& metrics, std::string_view language);

// The health line: only for a published product whose live site is known
// to answer or not.
std::optional<HealthLine> healthLine(const std::optional<BackendHealth>& health);

RepairLine repairLine(const SelfHealResult& result, std::string_view language);

std::vector<PastRepair> pastRepairs(const std::vector<RepairRecord>& records, std::string_view language);

// Only a plan that may not run on its own is offered.
std::optional<RepairOffer> repairOffer(const std::optional<RepairPlan>& plan, std::string_view language);

Json toJson(const MetricsContent& content);
Json toJson(const RepairLine& line);
Json toJson(const PastRepair& repair);
Json toJson(const RepairOffer& offer);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::HealthLine> {
    static constexpr std::array<std::pair<app::HealthLine, std::string_view>, 2> table{{
        {app::HealthLine::Up, "up"}, {app::HealthLine::Down, "down"}}};
};

}  // namespace lumra

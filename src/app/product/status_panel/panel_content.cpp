/*
 * Turns backend metrics, health and repair data into panel content with labels and amounts already
 * formatted, and then into JSON. The longest path is metricsContent, which copies the user
 * numbers, formats revenue, drops empty tables and hands error groups to problemList for ranking
 * and cutting. Absence keeps its meaning throughout: missing revenue or problems stay unset and
 * become null in the JSON, while an error log with no entries yields an empty list.
 */
#include "app/product/status_panel/panel_content.h"

#include <algorithm>

#include "app/product/heal/repair_spending.h"
#include "app/product/health/flow_names.h"
#include "app/product/status_panel/panel_texts.h"

namespace lumra::app {

namespace {

ProblemList problemList(const std::vector<ErrorGroup>& groups, std::string_view language) {
    auto flows = problemFlows(groups, language);
    // Sorting comes before both the maximum and the cut, which rely on the largest count being
    // first. Being stable, it leaves flows with equal counts in the order problemFlows gave them.
    std::stable_sort(flows.begin(), flows.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    ProblemList list;
    const long long largest = flows.empty() ? 0 : flows.front().count;
    const std::size_t shown = std::min(flows.size(), kPanelProblemLines);
    // With 23 flows, 20 are shown and 3 are counted here; with 20 or fewer this is 0.
    list.more = flows.size() - shown;
    for (std::size_t i = 0; i < shown; ++i) {
        auto& flow = flows[i];
        // Counts of 40 and 10 give shares of 1 and 0.25. The guards avoid dividing by zero and
        // keep a share from going negative.
        const double share = largest > 0 && flow.count > 0 ? double(flow.count) / double(largest) : 0;
        // The label can be moved out because `flows` is local and this entry is not read again.
        list.lines.push_back({std::move(flow.label), flow.count, flow.lastAtMs, share});
    }
    return list;
}

}  // namespace

MetricsContent metricsContent(const BackendMetrics& metrics, std::string_view language) {
    MetricsContent content;
    content.numbers = {metrics.users, metrics.newUsers7d, std::nullopt};
    if (const auto& revenue = metrics.revenue)
        content.numbers.revenue = RevenueLines{moneyText(revenue->currency, revenue->mrr),
                                               revenue->activeSubscribers, churnText(revenue->churnRate)};
    for (const auto& table : metrics.tables)
        if (table.count > 0) content.records.push_back({friendlyName(table.name, language), table.count});
    // A log that exists but is empty still produces a list, so "no errors" stays distinct from "no
    // log".
    if (metrics.errors) content.problems = problemList(*metrics.errors, language);
    return content;
}

std::optional<HealthLine> healthLine(const std::optional<BackendHealth>& health) {
    // Health that is not loaded and a product that is not deployed both give no line.
    if (!health || !health->deployed) return std::nullopt;
    if (health->health == LiveHealth::Healthy) return HealthLine::Up;
    if (health->health == LiveHealth::Down) return HealthLine::Down;
    // Any other health value shows nothing rather than being reported as down.
    return std::nullopt;
}

RepairLine repairLine(const SelfHealResult& result, std::string_view language) {
    return {friendlyName(result.flow, language), result.outcome};
}

std::vector<PastRepair> pastRepairs(const std::vector<RepairRecord>& records, std::string_view language) {
    std::vector<PastRepair> repairs;
    for (const auto& record : records)
        repairs.push_back({friendlyName(record.flow, language), record.outcome, record.automatic, record.atMs});
    return repairs;
}

std::optional<RepairOffer> repairOffer(const std::optional<RepairPlan>& plan, std::string_view language) {
    // The check for targets also protects `front()` below, which needs at least one.
    if (!plan || plan->automatic || plan->targets.empty()) return std::nullopt;
    // The cap is the shared spending constant, not a figure from the plan, and passes through the
    // same formatter as the estimate so the two amounts read alike.
    return RepairOffer{friendlyName(plan->targets.front().flow, language), estimateText(plan->estimateUsd),
                       estimateText(kRepairCapUsd)};
}

Json toJson(const MetricsContent& content) {
    const auto& numbers = content.numbers;
    Json revenue = nullptr;
    if (numbers.revenue)
        revenue = {{"mrr", numbers.revenue->mrr},
                   {"activeSubscribers", numbers.revenue->activeSubscribers},
                   {"churn", numbers.revenue->churn}};
    Json records = Json::array();
    for (const auto& record : content.records) records.push_back({{"name", record.name}, {"count", record.count}});
    // Stays null unless problems are set; an empty list is written as an object with no lines.
    Json problems = nullptr;
    if (content.problems) {
        Json lines = Json::array();
        for (const auto& line : content.problems->lines)
            lines.push_back({{"label", line.label},
                             {"count", line.count},
                             {"lastAtMs", orNull(line.lastAtMs)},
                             {"share", line.share}});
        problems = {{"lines", std::move(lines)}, {"more", content.problems->more}};
    }
    return {{"numbers",
             {{"users", numbers.users}, {"newUsers7d", numbers.newUsers7d}, {"revenue", std::move(revenue)}}},
            {"records", std::move(records)},
            {"problems", std::move(problems)}};
}

Json toJson(const RepairLine& line) { return {{"flow", line.flow}, {"outcome", enumName(line.outcome)}}; }

Json toJson(const PastRepair& repair) {
    return {{"flow", repair.flow},
            {"outcome", enumName(repair.outcome)},
            {"automatic", repair.automatic},
            {"atMs", repair.atMs}};
}

Json toJson(const RepairOffer& offer) { return {{"flow", offer.flow}, {"cost", offer.cost}, {"cap", offer.cap}}; }

}  // namespace lumra::app

/*
 * Builds the agent's prompt for a reported problem by filling a template in the user's language
 * with the report and what is known of the live product. The fixed words come from that language's
 * data file, while flow names and messages of error groups first pass through visitorLine with a
 * length limit.
 */
#include "app/product/changes/report_prompt.h"

#include <algorithm>

#include "app/prompts/prompt_texts.h"
#include "app/prompts/visitor_text.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::size_t kFlowLength = 80;
constexpr std::size_t kMessageLength = 300;

std::string reportWord(std::string_view language, const char* name) {
    // The data file of each language must hold the name as a text: at() throws for a missing key
    // instead of putting an empty word into the prompt.
    return promptData(language, "change_texts.json").at(name).get<std::string>();
}

std::string statusText(AppStatus status, std::string_view language) {
    switch (status) {
        case AppStatus::Down: return reportWord(language, "statusDown");
        case AppStatus::Healthy: return reportWord(language, "statusLive");
        case AppStatus::Unknown: break;
    }
    return reportWord(language, "statusUnknown");
}

std::string errorLines(const std::vector<ErrorGroup>& errors, std::string_view language) {
    if (errors.empty()) return reportWord(language, "noErrors");
    std::string lines;
    // The list keeps the service's order and is cut without a remark: of 11 groups the first 8 are
    // written.
    const auto shown = std::min(errors.size(), kReportErrorGroups);
    for (std::size_t i = 0; i < shown; ++i) {
        const ErrorGroup& group = errors[i];
        std::string flow = visitorLine(group.flow, kFlowLength);
        if (flow.empty()) flow = reportWord(language, "generalFlow");
        if (!lines.empty()) lines += '\n';
        // A flow "checkout" with count 3 and message "Timeout" becomes `  - "checkout" (3×):
        // Timeout`.
        lines += "  - \"" + flow + "\" (" + std::to_string(group.count) + "×): " + visitorLine(group.message, kMessageLength);
    }
    return lines;
}

}  // namespace

AppStatus appStatusOf(const std::optional<BackendHealth>& health) {
    // An unpublished product is unknown whatever its health value says, so it is not reported as
    // down.
    if (!health || !health->deployed) return AppStatus::Unknown;
    switch (health->health) {
        case LiveHealth::Healthy: return AppStatus::Healthy;
        case LiveHealth::Down: return AppStatus::Down;
        case LiveHealth::Other: break;
    }
    return AppStatus::Unknown;
}

std::string reportPrompt(std::string_view report, const ReportContext& context, std::string_view language) {
    return fillTemplate(promptText(language, "report_prompt.txt"),
                        {
                            {"report", trimmed(report)},
                            {"appStatus", statusText(context.appStatus, language)},
                            {"errors", errorLines(context.errors, language)},
                            {"deployStatus", reportWord(language, context.stale ? "deployStale" : "deployCurrent")},
                        });
}

}  // namespace lumra::app

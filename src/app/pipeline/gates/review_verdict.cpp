#include "app/pipeline/gates/review_verdict.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "app/workspace/unicode_text.h"
#include "common/ascii_case.h"

namespace lumra::app {

namespace {

// Every "{...}" of the text that holds no other brace, in order.
std::vector<std::string_view> flatBraces(std::string_view text) {
    std::vector<std::string_view> found;
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const auto next = text.find_first_of("{}", open + 1);
        if (next != std::string_view::npos && text[next] == '}') found.push_back(text.substr(open, next - open + 1));
    }
    return found;
}

ReviewReport fromVerdict(const nlohmann::json& answer) {
    ReviewReport report;
    const auto& verdict = answer.at("verdict");
    const auto given = verdict.is_string() ? enumFromName<ReviewVerdict>(verdict.get<std::string>()) : std::nullopt;
    report.result.verdict = given.value_or(ReviewVerdict::Unknown);
    if (report.result.verdict == ReviewVerdict::Clean) {
        report.result.severity = ReviewSeverity::None;
    } else {
        const auto severity = answer.find("severity");
        const std::string level =
            severity != answer.end() && severity->is_string() ? asciiLower(severity->get<std::string>()) : "";
        report.result.severity = level == "critical" ? ReviewSeverity::Critical
                                 : level == "low"    ? ReviewSeverity::Low
                                                     : ReviewSeverity::High;
    }
    if (const auto summary = answer.find("summary"); summary != answer.end() && summary->is_string())
        report.result.summary = summary->get<std::string>();
    if (const auto count = answer.find("count"); count != answer.end() && count->is_number())
        report.count = count->get<double>();
    return report;
}

}  // namespace

ReviewReport parseReviewVerdict(const RunResult& run) {
    ReviewReport report;
    if (!run.ok) return report;
    const auto candidates = flatBraces(run.text);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const auto answer = nlohmann::json::parse(*it, nullptr, false);
        if (answer.is_object() && answer.contains("verdict")) return fromVerdict(answer);
    }
    report.result.summary = firstCodePoints(run.text, kUnparsedSummaryLength);
    report.result.severity = ReviewSeverity::None;
    return report;
}

}  // namespace lumra::app

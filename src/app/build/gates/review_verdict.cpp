/*
 * Reads the code review's verdict out of the agent's free text. parseReviewVerdict collects the
 * brace pairs with flatBraces, takes the last one that parses as an object with a `verdict`, and
 * has fromVerdict reduce its fields to the known values.
 */
#include "app/build/gates/review_verdict.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// Every "{...}" of the text that holds no other brace, in order.
std::vector<std::string_view> flatBraces(std::string_view text) {
    std::vector<std::string_view> found;
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const auto next = text.find_first_of("{}", open + 1);
        // The search resumes just after each opening brace, so `{"a":{"b":1}}` yields only
        // `{"b":1}`. Braces inside JSON strings count as well.
        if (next != std::string_view::npos && text[next] == '}') found.push_back(text.substr(open, next - open + 1));
    }
    return found;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

ReviewReport fromVerdict(const nlohmann::json& answer) {
    ReviewReport report;
    // at() throws on a missing key; the caller has checked for it.
    const auto& verdict = answer.at("verdict");
    const std::string given = verdict.is_string() ? verdict.get<std::string>() : "";
    report.result.verdict = given == "clean" || given == "issues" ? given : "unknown";
    if (report.result.verdict == "clean") {
        report.result.severity = "none";
    } else {
        const auto severity = answer.find("severity");
        const std::string level =
            severity != answer.end() && severity->is_string() ? lowerAscii(severity->get<std::string>()) : "";
        // An unknown or absent level counts as "high", so an unclear answer is not played down.
        report.result.severity = level == "critical" || level == "low" ? level : "high";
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
    // Backwards, because the agent may quote an example before its final answer.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        // Parsing without exceptions gives a discarded value for bad JSON, which is_object() then
        // rejects.
        const auto answer = nlohmann::json::parse(*it, nullptr, false);
        if (answer.is_object() && answer.contains("verdict")) return fromVerdict(answer);
    }
    report.result.summary = firstCodePoints(run.text, kUnparsedSummaryLength);
    report.result.severity = "none";
    return report;
}

}  // namespace lumra::app

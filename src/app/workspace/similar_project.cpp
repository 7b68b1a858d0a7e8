/*
 * Scores ideas against each other by the three-character pieces they share and picks the closest
 * stored product. Both texts pass through normalized() and trigrams(), so case and punctuation do
 * not affect the score.
 */
#include "app/workspace/similar_project.h"

#include <set>

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr double kSimilarEnough = 0.3;

std::u32string normalized(std::string_view text) {
    std::u32string result;
    bool gap = false;
    for (const char32_t point : codePoints(lowerCased(text))) {
        if (!isLetterOrDigit(point)) {
            gap = true;
            continue;
        }
        // Written only once another letter or digit follows, so no blank leads or trails.
        if (gap && !result.empty()) result += U' ';
        gap = false;
        result += point;
    }
    return result;
}

std::set<std::u32string> trigrams(std::string_view text) {
    const std::u32string core = normalized(text);
    std::set<std::u32string> pieces;
    if (core.empty()) return pieces;
    // The padding gives even one letter two pieces and makes word starts count: "ab" yields "  a",
    // " ab" and "ab ". Against "ac" one of five distinct pieces is shared, scoring 0.2.
    const std::u32string padded = U"  " + core + U" ";
    for (std::size_t i = 0; i + 3 <= padded.size(); ++i) pieces.insert(padded.substr(i, 3));
    return pieces;
}

}  // namespace

double ideaSimilarity(std::string_view a, std::string_view b) {
    const auto first = trigrams(a);
    const auto second = trigrams(b);
    if (first.empty() || second.empty()) return 0;
    std::size_t shared = 0;
    for (const auto& piece : first) shared += second.count(piece);
    const std::size_t all = first.size() + second.size() - shared;
    return static_cast<double>(shared) / static_cast<double>(all);
}

std::optional<SimilarProject> findSimilarProject(std::string_view idea, const std::vector<ProjectRecord>& records) {
    std::optional<SimilarProject> best;
    for (const auto& record : records) {
        if (record.idea.empty()) continue;
        const double score = ideaSimilarity(idea, record.idea);
        // Strictly greater, so the earlier record keeps a tie.
        if (score >= kSimilarEnough && (!best || score > best->score))
            best = SimilarProject{record.id, record.idea, score};
    }
    return best;
}

}  // namespace lumra::app

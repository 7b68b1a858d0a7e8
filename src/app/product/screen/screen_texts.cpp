/*
 * Turns a raw cost and raw changelog text into what the product screen displays.
 */
#include "app/product/screen/screen_texts.h"

#include <algorithm>
#include <cstdio>

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::size_t kChangelogLines = 8;

}  // namespace

std::optional<std::string> costText(double usd) {
    // Written as a negation so that NaN gives no text either.
    if (!(usd > 0)) return std::nullopt;
    char amount[400];  // room for the largest double in fixed notation
    std::snprintf(amount, sizeof amount, usd < 0.1 ? "$%.4f" : "$%.2f", usd);
    return std::string(amount);
}

std::vector<std::string> changelogLines(std::string_view changelog) {
    std::vector<std::string> lines;
    while (!changelog.empty()) {
        const auto end = changelog.find('\n');
        std::string line = trimmed(changelog.substr(0, end));
        // A last line without a newline takes the whole rest; `npos + 1` would wrap to 0 and loop
        // forever.
        changelog.remove_prefix(end == std::string_view::npos ? changelog.size() : end + 1);
        if (!line.empty() && (line.front() == '-' || line.front() == '*'))
            line = trimmed(std::string_view(line).substr(1));
        // Tested after the marker is gone, so a lone "-" is dropped too.
        if (!line.empty()) lines.push_back(std::move(line));
    }
    // Cut before reversing: the newest lines are still last here.
    if (lines.size() > kChangelogLines) lines.erase(lines.begin(), lines.end() - kChangelogLines);
    std::reverse(lines.begin(), lines.end());
    return lines;
}

}  // namespace lumra::app

#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/prompts/rules/rule_library.h"

namespace lumra::test {

// The heading line of a rule section.
inline std::string ruleLine(app::RuleSection section, std::string_view language) {
    return "=== " + std::string(app::ruleHeading(section, language)) + " ===";
}

// The lines of `prompt` that are one of `headings`, in order. Each of them
// must follow an empty line, since every section begins with one.
inline std::vector<std::string> headingsOf(std::string_view prompt, const std::set<std::string>& headings,
                                           std::vector<std::string>* withoutEmptyLine = nullptr) {
    std::vector<std::string> found;
    std::string previous = "-";
    std::size_t at = 0;
    while (at <= prompt.size()) {
        const auto end = prompt.find('\n', at);
        const std::string line(prompt.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (headings.count(line)) {
            found.push_back(line);
            if (withoutEmptyLine && !previous.empty()) withoutEmptyLine->push_back(line);
        }
        previous = line;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return found;
}

// Every rule section's heading line in `language`, plus `extra`.
inline std::set<std::string> knownHeadings(std::string_view language, const std::vector<std::string>& extra) {
    std::set<std::string> all(extra.begin(), extra.end());
    for (const auto section : app::allRuleSections()) all.insert(ruleLine(section, language));
    return all;
}

}  // namespace lumra::test

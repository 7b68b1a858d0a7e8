/*
 * Looks up a compiled-in Markdown text by language folder and stem, and replaces {{name}} markers
 * inside such a text in place. The two functions are independent, so a caller loads the text first
 * and then fills one placeholder at a time.
 */
#include "app/prompts/rules/rule_text.h"

#include <stdexcept>

#include "resources/rules.h"

namespace lumra::app {

std::string ruleText(std::string_view language, std::string_view stem) {
    std::string name = language == "en" ? "en/" : "tr/";
    name.append(stem).append(".md");
    const auto file = resources::rules::embeddedFile(name);
    if (!file) throw std::logic_error("rule text " + name + " is not compiled in");
    std::string text(*file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

void fillPlaceholder(std::string& text, std::string_view name, std::string_view value) {
    const std::string marker = "{{" + std::string(name) + "}}";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        const auto end = at + marker.size();
        const bool lineEnd = end == text.size() || text[end] == '\n';
        // With an empty value, "a\n{{x}}\nb" becomes "a\nb". On the last line there is no break
        // after the marker, so the one before it goes: "a\n{{x}}" becomes "a".
        if (value.empty() && lineStart && lineEnd) {
            // Drop the line together with one of its line breaks.
            if (end < text.size()) text.erase(at, marker.size() + 1);
            else text.erase(at > 0 ? at - 1 : at, marker.size() + (at > 0 ? 1 : 0));
            continue;
        }
        text.replace(at, marker.size(), value);
        // Resuming behind the inserted value keeps a value that contains its own marker from being
        // expanded again without end.
        at += value.size();
    }
}

}  // namespace lumra::app

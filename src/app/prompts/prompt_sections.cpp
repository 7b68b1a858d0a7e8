/*
 * Assembles a prompt from an intro and sections, and formats lists for use inside them. Each
 * stored section starts with a line break and text() puts another between parts, which together
 * make the empty line before a heading. The list helpers share listOf and differ only in the
 * prefix of each line.
 */
#include "app/prompts/prompt_sections.h"

namespace lumra::app {

PromptSections::PromptSections(std::string intro) { parts_.push_back(std::move(intro)); }

void PromptSections::add(std::string_view section) {
    if (section.empty()) return;
    // Intro "A" and section "B" come out as "A\n\nB".
    std::string part = "\n";
    part += section;
    parts_.push_back(std::move(part));
}

void PromptSections::addLeading(std::string section) {
    if (!section.empty()) parts_.push_back(std::move(section));
}

std::string PromptSections::text() const {
    // front() is valid because the constructor stores the intro, even an empty one.
    std::string prompt = parts_.front();
    for (std::size_t i = 1; i < parts_.size(); ++i) {
        prompt += '\n';
        prompt += parts_[i];
    }
    return prompt;
}

namespace {

std::string oneLine(std::string_view entry) {
    std::string line(entry);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

// `prefix` is called with the zero-based index of the entry. No line break follows the last line,
// and an empty list gives an empty text.
template <class Prefix>
std::string listOf(const std::vector<std::string>& entries, Prefix prefix) {
    std::string list;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) list += '\n';
        list += prefix(i);
        list += oneLine(entries[i]);
    }
    return list;
}

}  // namespace

std::string indentedList(const std::vector<std::string>& entries) {
    return listOf(entries, [](std::size_t) { return std::string("  - "); });
}

std::string numberedList(const std::vector<std::string>& entries) {
    return listOf(entries, [](std::size_t i) { return std::to_string(i + 1) + ". "; });
}

}  // namespace lumra::app

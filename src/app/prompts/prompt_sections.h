#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// A prompt assembled from an intro and sections. Every section begins with
// an empty line, so the parts are joined by line breaks and each section
// part starts with one more.
class PromptSections {
public:
    explicit PromptSections(std::string intro);

    // Adds a section text that begins with its heading line; empty adds none.
    void add(std::string_view section);
    // Adds a section text that already begins with its empty line (the rule
    // library's form); empty adds none.
    void addLeading(std::string section);

    std::string text() const;

private:
    std::vector<std::string> parts_;
};

// Lists in a prompt hold outside entries (plan steps, file paths); a line
// break inside one is folded to a blank so that it cannot start a line, and
// so a heading, of its own.

// One "  - " line per entry.
std::string indentedList(const std::vector<std::string>& entries);
// One "N. " line per entry, counting from 1.
std::string numberedList(const std::vector<std::string>& entries);

}  // namespace lumra::app

/*
 * Merges the required ignore lines into a product's .gitignore without disturbing what the user
 * wrote. The file is read whole, the missing lines are worked out as text, and a write happens
 * only when that text differs.
 */
#include "app/github/gitignore_lines.h"

#include <algorithm>
#include <set>

#include "app/pipeline/gates/file_text.h"

namespace lumra::app {
namespace {

std::string_view trimmed(std::string_view line) {
    constexpr std::string_view kSpace = " \t\r\f\v";
    const auto first = line.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

// With "dist\n.env" the result keeps those two lines, gains the missing newline after ".env", then
// lists the other required lines in table order. The set holds views into `current`, so no line is
// copied.
std::optional<std::string> gitignoreWithLines(std::string_view current) {
    std::set<std::string_view> present;
    for (std::size_t start = 0; start < current.size();) {
        // The last line may lack a newline: npos is cut down to the size, and the next start then
        // lies past the end and stops the loop.
        const auto end = std::min(current.find('\n', start), current.size());
        present.insert(trimmed(current.substr(start, end - start)));
        start = end + 1;
    }
    std::string missing;
    for (const auto line : kGitignoreLines) {
        if (present.contains(line)) continue;
        missing += line;
        missing += '\n';
    }
    if (missing.empty()) return std::nullopt;
    std::string updated(current);
    if (!updated.empty() && !updated.ends_with('\n')) updated += '\n';
    return updated + missing;
}

Status ensureGitignore(const std::filesystem::path& folder) {
    const auto path = folder / ".gitignore";
    std::optional<std::string> current;
    // An existing file that cannot be read is an error, not an empty one; otherwise the write
    // below would replace the user's lines.
    if (std::filesystem::exists(path) && !(current = readFileText(path))) return fail("cannot read " + path.string());
    const auto updated = gitignoreWithLines(current.value_or(""));
    if (!updated) return success();
    return writeFileReplacing(path, *updated);
}

}  // namespace lumra::app

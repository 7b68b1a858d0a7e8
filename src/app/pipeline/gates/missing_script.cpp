#include "app/pipeline/gates/missing_script.h"

#include <array>
#include <nlohmann/json.hpp>

#include "app/pipeline/gates/file_text.h"
#include "common/ascii_case.h"

namespace lumra::app {

namespace {

std::string_view trimmedAscii(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The script name a line reports as missing, without quotes; empty when the
// line reports none.
std::string missingNameOf(std::string_view line) {
    static constexpr std::array<std::string_view, 2> kMarkers{"missing script:", "no such script:"};
    const std::string lower = asciiLower(line);
    for (const auto marker : kMarkers) {
        const auto at = lower.find(marker);
        if (at == std::string::npos) continue;
        std::string_view name = trimmedAscii(std::string_view(line).substr(at + marker.size()));
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        return std::string(name);
    }
    return {};
}

bool packageHasScript(const std::filesystem::path& folder, std::string_view script) {
    const auto text = readFileText(folder / "package.json");
    if (!text) return false;
    const auto package = nlohmann::json::parse(*text, nullptr, false);
    if (!package.is_object()) return false;
    const auto scripts = package.find("scripts");
    if (scripts == package.end() || !scripts->is_object()) return false;
    const auto entry = scripts->find(std::string(script));
    return entry != scripts->end() && entry->is_string();
}

}  // namespace

bool outputNamesMissingScript(const std::deque<std::string>& outputTail, std::string_view script) {
    const std::string wanted = asciiLower(script);
    for (const auto& line : outputTail) {
        if (asciiLower(missingNameOf(line)) == wanted) return true;
    }
    return false;
}

bool isMissingScript(const std::deque<std::string>& outputTail, std::string_view script,
                     const std::filesystem::path& folder) {
    return outputNamesMissingScript(outputTail, script) && !packageHasScript(folder, script);
}

}  // namespace lumra::app

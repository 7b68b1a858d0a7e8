#include "app/account/claude_code_version.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace lumra::app {
namespace {

std::uint64_t componentValue(std::string_view piece) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc{} || end != piece.data() + piece.size()) return 0;
    return value;
}

// The first three components; missing ones count as 0.
std::array<std::uint64_t, 3> components(std::string_view version) {
    std::array<std::uint64_t, 3> parts{};
    for (auto& part : parts) {
        const auto dot = version.find('.');
        part = componentValue(version.substr(0, dot));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return parts;
}

}  // namespace

bool isClaudeCodeOutdated(const std::optional<std::string>& version) {
    if (!version) return false;
    return components(*version) < components(kMinimumClaudeCodeVersion);
}

}  // namespace lumra::app

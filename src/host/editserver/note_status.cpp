/*
 * Looks up the HTTP code for a note's status word by an exact, case-sensitive search through a
 * fixed table.
 */
#include "host/editserver/note_status.h"

#include <array>
#include <utility>

namespace lumra::host {
namespace {

// The size must match the entries: spare places would hold an empty word with code 0, which an
// empty status would then match.
constexpr std::array<std::pair<std::string_view, int>, 16> kCodes = {{
    {"accepted", 200},
    {"needs_confirm", 202},
    {"duplicate", 200},
    {"busy", 409},
    {"wrong_project", 409},
    {"no_auth", 409},
    {"no_claude", 409},
    {"no_node", 409},
    {"aup_blocked", 422},
    {"empty", 400},
    {"timeout", 504},
    {"no_desktop", 503},
    {"stale_panel", 409},
    {"forbidden", 403},
    {"busy_server", 429},
    {"unknown", 500},
}};

}  // namespace

std::optional<int> noteStatusCode(std::string_view status) {
    for (const auto& [word, code] : kCodes)
        if (word == status) return code;
    return std::nullopt;
}

}  // namespace lumra::host

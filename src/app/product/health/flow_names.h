#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/live_signals.h"

namespace lumra::app {

// The name the founder knows a flow or table by, in the interface language
// ("tr" or "en"), when the name is one of the well-known ones (compared
// without case, accents, and with "ı" as "i").
std::optional<std::string> knownName(std::string_view name, std::string_view language);

// The known name, or the name itself made readable: runs of "_" and "-" as
// one space, spaces collapsed, the first letter upper-cased by the
// language's rules (Turkish "i" becomes "İ"). Empty for an empty name.
std::string friendlyName(std::string_view name, std::string_view language);

// One line of the problem flows: the groups whose flows read the same,
// merged (counts added, the latest time kept), in the order first seen.
struct ProblemFlow {
    std::string label;
    long long count = 0;
    std::optional<std::int64_t> lastAtMs;
    bool operator==(const ProblemFlow&) const = default;
};
std::vector<ProblemFlow> problemFlows(const std::vector<ErrorGroup>& groups, std::string_view language);

}  // namespace lumra::app

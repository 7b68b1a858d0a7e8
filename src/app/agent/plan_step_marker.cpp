/*
 * Scans a line for step markers and keeps the highest valid number, passing over malformed
 * markers.
 */
#include "app/agent/plan_step_marker.h"

#include <algorithm>
#include <charconv>

namespace lumra::app {

std::optional<int> planStepOf(std::string_view line) {
    constexpr std::string_view kMarker = "[LUMRA-STEP ";
    std::optional<int> highest;
    for (auto at = line.find(kMarker); at != std::string_view::npos; at = line.find(kMarker, at + 1)) {
        const char* first = line.data() + at + kMarker.size();
        const char* last = line.data() + line.size();
        int step = 0;
        // Parsing stops at the first character that is not a digit: "12]" gives 12 with `end` at
        // the bracket, while "12a]" and numbers too large for int are passed over.
        const auto [end, error] = std::from_chars(first, last, step);
        // from_chars also takes a sign; the marker has digits only.
        if (error != std::errc() || *first == '-' || end == last || *end != ']' || step < 1) continue;
        highest = std::max(highest.value_or(step), step);
    }
    return highest;
}

}  // namespace lumra::app

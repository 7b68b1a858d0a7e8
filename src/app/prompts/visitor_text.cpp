#include "app/prompts/visitor_text.h"

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

bool breaksLines(char32_t point) {
    return point < U' ' || (point >= U'\u007F' && point <= U'\u009F') || point == U'\u2028' || point == U'\u2029';
}

}  // namespace

std::string visitorLine(std::string_view text, std::size_t limit) {
    std::u32string points = codePoints(text);
    for (char32_t& point : points) {
        if (breaksLines(point)) point = U' ';
    }
    // Left to right, so a longer run of backticks keeps at most two.
    for (std::size_t at = points.find(U"```"); at != std::u32string::npos; at = points.find(U"```", at + 3))
        points.replace(at, 3, U"'''");
    const std::string line = trimmed(utf8Of(points));
    if (codePoints(line).size() <= limit) return line;
    return trimmed(firstCodePoints(line, limit)) + "…";
}

}  // namespace lumra::app

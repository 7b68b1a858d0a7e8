/*
 * Finds addresses in single lines of process output. Each line is first cut to a bounded start and
 * made well-formed, then searched with a pattern that is built once and kept. Development server
 * lines also lose their colour codes before the search, while proxy announcements are matched as
 * they stand.
 */
#include "app/product/preview/preview_address.h"

#include "app/pipeline/gates/fixed_pattern.h"
#include "common/utf8.h"

namespace lumra::app {

namespace {

// What is searched of a line: its start, as well-formed UTF-8 (the patterns
// never match damaged text, and a cut character becomes U+FFFD).
std::string searchedText(std::string_view line) { return toUtf8Lossy(line.substr(0, kAddressSearchBytes)); }

std::string withoutColourCodes(const std::string& text) {
    static const JsRegex colour = fixedPattern(R"(\x1b\[[0-9;]*m)");
    std::string plain;
    std::size_t from = 0;
    while (const auto match = colour.exec(text, from)) {
        plain.append(text, from, match->begin - from);
        from = match->end;
    }
    plain.append(text, from);
    return plain;
}

}  // namespace

std::optional<std::string> devServerAddress(std::string_view line) {
    static const JsRegex address =
        fixedPattern(R"((https?:\/\/(?:localhost|127\.0\.0\.1)(?::\d+)?[/\w.\-?=&%#~]*))", "i");
    const auto match = address.exec(withoutColourCodes(searchedText(line)));
    if (!match || !match->groups[1]) return std::nullopt;
    std::string found = *match->groups[1];
    while (!found.empty() && found.back() == '/') found.pop_back();
    return found;
}

std::optional<std::string> proxyAnnouncement(std::string_view line) {
    static const JsRegex announcement = fixedPattern(R"(LUMRA_PROXY_URL=(https?:\/\/[\w.\-:]+))");
    const auto match = announcement.exec(searchedText(line));
    if (!match || !match->groups[1]) return std::nullopt;
    return match->groups[1];
}

}  // namespace lumra::app

/*
 * Chooses the name a project is shown under. The first label of its published address is tried
 * first, stripped of its id and with dashes turned into blanks. If there is no address, or its
 * label is malformed or too short, the first sentence of the idea is used, shortened when long.
 */
#include "app/workspace/display_name.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "app/workspace/unicode_text.h"
#include "common/ascii_case.h"

namespace lumra::app {

namespace {

// Counted in code points of the idea; the two lengths below count characters of an address label.
constexpr std::size_t kNameLength = 48;
constexpr std::size_t kMinimumAddressName = 6;
constexpr std::size_t kHexIdLength = 8;

// The host name of an address "scheme://[user@]host[:port][/...]",
// lower-cased; none when it has no scheme or no host.
std::optional<std::string> hostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return std::nullopt;
    std::string_view rest = url.substr(scheme + 3);
    // The path, query and fragment go first, so an "@" or ":" inside them is not mistaken for the
    // user part or the port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    rest = rest.substr(0, rest.find(':'));
    if (rest.empty()) return std::nullopt;
    return asciiLower(rest);
}

bool isDnsLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    }
    return true;
}

std::string nameFromAddress(const std::string& url) {
    const auto host = hostOf(url);
    if (!host) return {};
    std::string label = host->substr(0, host->find('.'));
    if (!isDnsLabel(label)) return {};
    // Published addresses end in "-" and a hexadecimal id that means nothing
    // to the user.
    const auto dash = label.rfind('-');
    // Lower-case digits are enough because hostOf() has lower-cased the host. A shorter last part
    // stays: "shop-2024" becomes "shop 2024".
    if (dash != std::string::npos && label.size() - dash - 1 >= kHexIdLength &&
        label.find_first_not_of("0123456789abcdef", dash + 1) == std::string::npos)
        label.erase(dash);
    for (char& c : label) {
        if (c == '-') c = ' ';
    }
    std::string name = trimmed(label);
    return name.size() >= kMinimumAddressName ? name : std::string();
}

bool endsSentence(char32_t point) { return point == U'.' || point == U'!' || point == U'?'; }

std::string nameFromIdea(std::string_view idea) {
    std::u32string words = codePoints(collapsedWhiteSpace(idea));
    // The first sentence; a mark in the very first place is not an end.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const bool last = i + 1 == words.size();
        const bool beforeBlank = !last && words[i + 1] == U' ';
        // A mark counts only before a blank or at the very end, so "Version 2.0 shop. Fast" is cut
        // to "Version 2.0 shop". A colon needs the blank; one that ends the text stays.
        if (((endsSentence(words[i]) || words[i] == U':') && beforeBlank) || (endsSentence(words[i]) && last)) {
            words.erase(i);
            break;
        }
    }
    // Measuring in code points keeps the cut from splitting a UTF-8 sequence. The "…" comes on top
    // of the 48, and trimming first removes a blank left at the cut.
    if (words.size() <= kNameLength) return trimmed(utf8Of(words));
    return trimmed(utf8Of(std::u32string_view(words).substr(0, kNameLength))) + "…";
}

}  // namespace

std::string projectDisplayName(const ProjectRecord& record) {
    if (record.deployUrl) {
        std::string name = nameFromAddress(*record.deployUrl);
        if (!name.empty()) return name;
    }
    return nameFromIdea(record.idea);
}

}  // namespace lumra::app

#include "app/account/auth_link.h"

#include "common/ascii_case.h"

namespace lumra::app {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string decodeQueryPart(std::string_view part) {
    std::string decoded;
    decoded.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '+') {
            decoded += ' ';
        } else if (part[i] == '%' && i + 2 < part.size() && hexValue(part[i + 1]) >= 0 && hexValue(part[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]));
            i += 2;
        } else {
            decoded += part[i];
        }
    }
    return decoded;
}

std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        const auto eq = pair.find('=');
        if (decodeQueryPart(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : decodeQueryPart(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<AuthLink> readAuthLink(std::string_view url) {
    constexpr std::string_view kPrefix = "lumra://";
    if (!startsWithIgnoringAsciiCase(url, kPrefix))
        return std::nullopt;
    url.remove_prefix(kPrefix.size());
    if (const auto fragment = url.find('#'); fragment != std::string_view::npos) url = url.substr(0, fragment);

    const auto authorityEnd = url.find_first_of("/?");
    if (url.substr(0, authorityEnd) != "auth") return std::nullopt;
    const auto questionMark = url.find('?');
    if (questionMark == std::string_view::npos) return std::nullopt;
    const auto query = url.substr(questionMark + 1);

    auto token = queryValue(query, "token");
    auto state = queryValue(query, "state");
    if (!token || token->empty() || !state || state->empty()) return std::nullopt;
    return AuthLink{std::move(*token), std::move(*state)};
}

}  // namespace lumra::app

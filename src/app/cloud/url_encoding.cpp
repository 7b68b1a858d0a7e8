/*
 * Percent-encodes text byte by byte, and cuts the host out of an address by searching for its
 * delimiters, without validating the address.
 */
#include "app/cloud/url_encoding.h"

namespace lumra::app {
namespace {

bool keptAsIs(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string encodeUriComponent(std::string_view text) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char raw : text) {
        // Unsigned, so that a byte above 0x7F cannot turn negative and the shift gives an index
        // from 0 to 15: 0xC5 becomes %C5.
        const auto c = static_cast<unsigned char>(raw);
        if (keptAsIs(c)) {
            out += raw;
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        }
    }
    return out;
}

std::string hostOfUrl(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return "";
    std::string_view rest = url.substr(scheme + 3);
    // The path and query go first, so an @ or a colon in them is not taken for the end of user
    // info or the start of a port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    // An IPv6 host holds colons itself, so it ends at its bracket; without a closing one, npos + 1
    // wraps to 0 and the host is empty.
    if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

std::string firstHostLabel(std::string_view url) {
    const std::string host = hostOfUrl(url);
    return host.substr(0, host.find('.'));
}

}  // namespace lumra::app

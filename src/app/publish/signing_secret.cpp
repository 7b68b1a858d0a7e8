/*
 * Recognizes signing keys and their password files by path alone, on a lowercased copy; no file is
 * opened.
 */
#include "app/publish/signing_secret.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/ascii_case.h"

namespace lumra::app {

bool isSigningSecretPath(std::string_view relativePath) {
    const std::string path = asciiLower(relativePath);
    const std::string_view whole(path);
    const auto slash = whole.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    // Must come before the endings below, since ".keystore" would match it.
    if (last == "debug.keystore") return false;
    // Compares whole path parts, so "my-lumra-signing/a" does not match. For the last part `end`
    // is the path's length, and `start` then passes it and ends the loop.
    for (std::size_t start = 0; start <= whole.size();) {
        const auto end = std::min(whole.find('/', start), whole.size());
        if (whole.substr(start, end - start) == "lumra-signing") return true;
        start = end + 1;
    }
    if (last == "keystore.json" || last == "key.properties") return true;
    constexpr std::array<std::string_view, 4> kKeyEndings{".jks", ".keystore", ".p12", ".pfx"};
    return std::any_of(kKeyEndings.begin(), kKeyEndings.end(),
                       [last](std::string_view ending) { return last.ends_with(ending); });
}

}  // namespace lumra::app

/*
 * Reads and writes vault credentials without the white space around them. Trimming happens in both
 * directions, so a value that got into the vault untrimmed still reads correctly.
 */
#include "host/files/credential_store.h"

#include <array>
#include <string_view>

namespace lumra::host {
namespace {

// Every character with the Unicode White_Space property, UTF-8 encoded: a
// key pasted from a web page may bring a no-break space along.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t", "\n", "\v", "\f", "\r", " ",
    "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

std::string_view trimWhiteSpace(std::string_view text) {
    // One pass over the list is not enough, since removing one character can expose another listed
    // earlier. With a no-break space and then a plain space in front of "key", the first pass
    // removes the no-break space, the second the plain space, and the third finds nothing and ends
    // the loop.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (auto space : kWhiteSpace) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                trimmed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

}  // namespace

Result<std::optional<std::string>> readCredential(platform::CredentialVault& vault, const std::string& name) {
    auto stored = vault.read(name);
    // A vault error and a missing entry are both passed on unchanged.
    if (!stored || !stored.value()) return stored;
    const auto value = trimWhiteSpace(*stored.value());
    if (value.empty()) return std::optional<std::string>();
    return std::optional<std::string>(value);
}

Status storeCredential(platform::CredentialVault& vault, const std::string& name, const std::string& value) {
    const auto trimmed = trimWhiteSpace(value);
    // NUL is not in kWhiteSpace, so trimming leaves it in place even at the ends.
    if (trimmed.find('\0') != std::string_view::npos)
        return fail("The value contains a NUL character and cannot be stored.");
    return vault.write(name, std::string(trimmed));
}

}  // namespace lumra::host

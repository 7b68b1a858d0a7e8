#pragma once

#include <string>
#include <string_view>

namespace lumra {

// Case rules for protocol text (header names, schemes, language tags, host
// names), where only ASCII letters have a case. For text people write, use
// the Unicode rules of app/workspace/unicode_text.h.

// `text` with A-Z lowered; every other byte as it is.
std::string asciiLower(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace lumra

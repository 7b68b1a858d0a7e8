/*
 * Folds only A to Z, byte by byte and without the locale, so the bytes of other UTF-8 characters
 * must match exactly.
 */
#include "common/ascii_case.h"

#include <algorithm>

namespace lumra {
namespace {

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), lowered);
    return lower;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // With equal lengths, a prefix match covers the whole text.
    return a.size() == b.size() && startsWithIgnoringAsciiCase(a, b);
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    // Checked first, so a shorter text fails.
    return text.size() >= prefix.size() &&
           std::ranges::equal(prefix, text.substr(0, prefix.size()),
                              [](char a, char b) { return lowered(a) == lowered(b); });
}

}  // namespace lumra

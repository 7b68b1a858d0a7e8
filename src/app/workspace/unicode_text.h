#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumra::app {

// Unicode rules for texts the user typed (ideas, product names). Input is
// UTF-8; ill-formed bytes count as U+FFFD.

// The text as code points.
std::u32string codePoints(std::string_view text);
// Code points back to UTF-8.
std::string utf8Of(std::u32string_view points);

// Every character lower-cased ("Ç" → "ç", "İ" → "i").
std::string lowerCased(std::string_view text);
// Lower case without accents (NFD with the combining marks dropped), and
// the dotless "ı" as "i", so that Turkish typed with or without its letters
// ("değiştir", "degistir", "DEĞİŞTİR") compares the same.
std::string foldedForMatching(std::string_view text);
// `text` with its first character upper-cased by the rules of `language`:
// in Turkish ("tr") "i" becomes "İ"; elsewhere "I".
std::string firstUpperCased(std::string_view text, std::string_view language);
// Canonical decomposition (NFD): "ç" becomes "c" and a combining cedilla,
// while compatibility forms ("ﬁ", "²") stay as they are.
std::string decomposed(std::string_view text);
// Compatibility decomposition (NFKD): as decomposed(), and "ﬁ" becomes "fi".
std::string decomposedCompat(std::string_view text);

// A letter or a digit of any script.
bool isLetterOrDigit(char32_t point);
// White space as regular expressions know it (ASCII blanks, line breaks and
// the Unicode space separators).
bool isWhiteSpace(char32_t point);

// At most `count` code points of `text`.
std::string firstCodePoints(std::string_view text, std::size_t count);

// `text` without white space at either end.
std::string trimmed(std::string_view text);

// `text` trimmed, with every run of white space inside as one " ".
std::string collapsedWhiteSpace(std::string_view text);

}  // namespace lumra::app

#pragma once

#include <string_view>

namespace lumra::app {

// Text searches for shell commands, with word edges as regular expressions
// see them: a word character is an ASCII letter, digit or underscore.

// True when `phrase` occurs in `text` with no word character touching
// either end of it.
bool containsWord(std::string_view text, std::string_view phrase);

// True when `phrase` occurs in `text` and no word character follows it.
bool containsWordEnd(std::string_view text, std::string_view phrase);

}  // namespace lumra::app

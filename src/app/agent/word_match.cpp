/*
 * Looks for a phrase and accepts a hit only where its edges touch no further word character; both
 * public searches share one loop and differ in whether the start edge counts.
 */
#include "app/agent/word_match.h"

namespace lumra::app {
namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool containsBounded(std::string_view text, std::string_view phrase, bool boundedStart) {
    // A hit with a bad edge moves on by one character: "rm" in "farm rm" fails at 2 and matches at
    // 5.
    for (auto at = text.find(phrase); at != std::string_view::npos; at = text.find(phrase, at + 1)) {
        const auto end = at + phrase.size();
        const bool startOk = !boundedStart || at == 0 || !isWordChar(text[at - 1]);
        const bool endOk = end == text.size() || !isWordChar(text[end]);
        if (startOk && endOk) return true;
    }
    return false;
}

}  // namespace

bool containsWord(std::string_view text, std::string_view phrase) { return containsBounded(text, phrase, true); }

bool containsWordEnd(std::string_view text, std::string_view phrase) { return containsBounded(text, phrase, false); }

}  // namespace lumra::app

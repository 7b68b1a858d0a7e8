#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lumra {

// A regular expression with JavaScript's meaning, for the patterns the program
// carries as they would be written in JavaScript source (for example
// "\\bmodel\\b[^.]{0,60}\\b(?:not found)\\b").
//
// What JavaScript means and this keeps:
// - \w, \d, \b and \B are ASCII-only: "ç" is not a word character, so "\bhata\b"
//   is found in "çhata" (there is a boundary between "ç" and "h").
// - \s and \S use JavaScript's white space (ASCII spaces, U+00A0, U+1680,
//   U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF).
// - "." matches any code point except the four line terminators (\n, \r, U+2028,
//   U+2029); "$" and "^" match only at the ends of the text, or with "m" also at
//   the ends of every line (before and after those four terminators).
// - With "i", letters match their other case the way JavaScript does it: "Ç"
//   matches "ç", while "ı" and "İ" stay apart from "i" and "I", and without "u"
//   no non-ASCII letter matches an ASCII one ("ſ" is not "s", the Kelvin sign is
//   not "k"). One difference remains: without "u", the few non-ASCII letters
//   whose JavaScript upper case is a sign or more than one letter (the Ohm and
//   Angstrom signs, "ẞ", Greek letters with a subscript iota) still pair with
//   their simple case fold here ("ẞ" matches "ß").
// The pattern and the texts are UTF-8 and are read by code point, also without
// "u" (an emoji is one character for ".", never two halves).
//
// A compiled expression is immutable and may be used from several threads at
// once; copies share the compiled form.
class JsRegex {
public:
    // `flags` are JavaScript flag letters: "i" ignores case, "m" lets "^" and
    // "$" match at line ends, "u" reads the pattern as Unicode (\u{...}
    // escapes, stricter syntax). Any other letter, a
    // repeated letter or a pattern JavaScript would refuse is an error naming it;
    // so are Unicode property escapes (\p{...}) and non-ASCII group names.
    static Result<JsRegex> compile(std::string_view pattern, std::string_view flags = {});

    // Whether the expression matches anywhere in `text`, like RegExp.prototype.test
    // without lastIndex state. Text that is not well-formed UTF-8 never matches,
    // nor does a search that runs into the engine's backtracking limit.
    bool test(std::string_view text) const;

    struct Match {
        std::size_t begin;  // byte offsets into the searched text
        std::size_t end;
        // As JavaScript's exec array: groups[0] is the whole match, groups[k] the
        // k-th capture group, empty when that group took no part in the match.
        // Unlike JavaScript, a group inside a repetition keeps its capture from
        // an earlier round that the last round did not set.
        std::vector<std::optional<std::string>> groups;
    };

    // The first match that starts at or after byte offset `from`. An offset inside
    // a multi-byte character starts at the next character; an offset past the end
    // or text that is not well-formed UTF-8 gives no match. Look-behinds may look
    // before `from`, as with JavaScript's lastIndex.
    std::optional<Match> exec(std::string_view text, std::size_t from = 0) const;

    // The pattern as it was given.
    const std::string& source() const;

private:
    struct Compiled;
    explicit JsRegex(std::shared_ptr<const Compiled> compiled);

    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace lumra

/*
 * Runs JavaScript regular expressions on UTF-8 text by rewriting them into PCRE2 syntax. Compiling
 * checks the flags and the encoding, decodes the pattern into code points and passes them to a
 * recursive-descent parser that writes its output as it reads. Syntax errors are thrown inside the
 * parser and become a failed Result at its one call site. The compiled code is then held through a
 * shared pointer to const, and a match brings its own working memory, so matching changes nothing
 * that is shared.
 */
#include "common/js_regex.h"

// Must stand before the include: it makes the unsuffixed pcre2_ names mean the 8-bit library,
// whose code units are the bytes of UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <utility>

#include "common/utf8.h"

namespace lumra {
namespace {

// PCRE2 reads the pattern we hand it with its own rules, so the JavaScript
// pattern is rewritten into PCRE2 syntax that says exactly what JavaScript
// means: every literal is escaped, and the classes whose meaning differs
// between the two (\s, ".", "$", case rules) are spelled out.

// JavaScript's white space and line terminators, as a PCRE2 class body.
constexpr std::string_view kJsSpaces =
    "\\x{09}-\\x{0D}\\x{20}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";
constexpr std::string_view kDot = "[^\\x{0A}\\x{0D}\\x{2028}\\x{2029}]";
constexpr std::string_view kAnyChar = "(?s:.)";
// An empty lookahead always succeeds, so its negation fails at every position.
constexpr std::string_view kNothing = "(?!)";
// With "i" and "u" JavaScript counts the letters that fold to an ASCII word
// letter (U+017F, U+212A) as word characters; PCRE2's caseless matching of this
// body adds exactly those, while its built-in \w never folds.
constexpr std::string_view kWordBody = "0-9A-Z_a-z";
// Consumes nothing; it only demands that the next character is not ASCII. Put before a caseless
// piece, it keeps that piece from matching an ASCII letter through case folding.
constexpr std::string_view kNonAscii = "(?![\\x{00}-\\x{7F}])";

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isOctal(char32_t c) { return c >= '0' && c <= '7'; }
bool isHex(char32_t c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Needs a character that passes isHex. Setting bit 0x20 lowers a letter, so 'F' and 'f' both give
// 5 + 10 = 15.
int hexValue(char32_t c) { return isDigit(c) ? int(c - '0') : int((c | 0x20) - 'a' + 10); }

std::string hexEscape(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // The loop body runs at least once, so that U+0000 becomes "\x{0}" and not an empty escape.
    do {
        digits.insert(digits.begin(), kDigits[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    return "\\x{" + digits + "}";
}

// The code points of well-formed UTF-8.
std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        // The length comes from the lead byte alone and the bytes after it are read without a
        // bounds check, so the input must have passed isValidUtf8 first, as it has in compile().
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves just the payload bits of the lead byte: for three bytes 0x7F >> 3 is
        // 0x0F, so 0xE2 gives 2.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<std::uint8_t>(bytes[i + k]) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

// Thrown from any depth of the Translator and caught in JsRegex::compile, which puts the reason
// into its error message.
struct SyntaxError {
    std::string reason;
};

// The members of one bracketed class, gathered before it is written out,
// because under "i" without "u" its ASCII and non-ASCII parts follow
// different case rules.
struct ClassMembers {
    std::bitset<128> ascii;
    std::vector<std::pair<char32_t, char32_t>> wide;  // ranges above U+007F
    std::string escapes;                              // PCRE2 class-body pieces (\d, spaces, ...)
    std::vector<std::string> complements;             // members written as "anything but this body"

    // Needs lo <= hi. The range is cut at U+0080 and around the surrogates: 'a' to U+00FF sets the
    // bits 0x61 to 0x7F and stores U+0080 to U+00FF, while a range of surrogates alone adds
    // nothing.
    void addRange(char32_t lo, char32_t hi) {
        for (char32_t c = lo; c <= hi && c < 0x80; ++c) ascii.set(c);
        if (hi < 0x80) return;
        lo = std::max<char32_t>(lo, 0x80);
        // Surrogates never occur in UTF-8 text, and PCRE2 refuses them.
        if (lo < 0xD800) wide.emplace_back(lo, std::min<char32_t>(hi, 0xD7FF));
        if (hi > 0xDFFF) wide.emplace_back(std::max<char32_t>(lo, 0xE000), hi);
    }
};

// Parser and writer in one: the methods read at pos_ and append to out_, and throw SyntaxError
// where JavaScript would refuse the pattern or the translation has no support for it. An object is
// good for one run(), which moves the output away and leaves the cursor at the end.
class Translator {
public:
    Translator(std::u32string pattern, bool unicode, bool ignoreCase, bool multiline)
        : p_(std::move(pattern)), unicode_(unicode), ignoreCase_(ignoreCase), multiline_(multiline) {}

    std::string run() {
        // Has to come before parsing: decimalEscape() and the "\k" case decide by these totals
        // what an escape means.
        countGroups();
        disjunction();
        // At the top level disjunction() stops early only at a ')' that no group() is waiting for.
        if (!atEnd()) throw SyntaxError{"unmatched ')'"};
        return std::move(out_);
    }

private:
    bool atEnd() const { return pos_ >= p_.size(); }
    // Past the end this answers 0, the same as for a NUL in the pattern. Where the difference
    // matters, callers ask atEnd() or hasAhead().
    char32_t peek(std::size_t ahead = 0) const { return pos_ + ahead < p_.size() ? p_[pos_ + ahead] : 0; }
    bool hasAhead(std::size_t ahead) const { return pos_ + ahead < p_.size(); }

    // Backreferences and "\k" depend on the groups of the whole pattern, also
    // those that come later.
    void countGroups() {
        bool inClass = false;
        for (std::size_t i = 0; i < p_.size(); ++i) {
            const char32_t c = p_[i];
            if (c == '\\') {
                // Skips the escaped character, so that "\(" opens no group and "\[" no class.
                ++i;
            } else if (inClass) {
                inClass = c != ']';
            } else if (c == '[') {
                inClass = true;
            } else if (c == '(') {
                const bool plain = i + 1 >= p_.size() || p_[i + 1] != '?';
                // "(?<" also begins the lookbehinds "(?<=" and "(?<!", which capture nothing.
                // "(a)(?<n>b)(?:c)(?<=d)" therefore counts 2 groups.
                const bool named =
                    !plain && i + 3 < p_.size() && p_[i + 2] == '<' && p_[i + 3] != '=' && p_[i + 3] != '!';
                if (plain || named) ++groupCount_;
                hasNamedGroups_ = hasNamedGroups_ || named;
            }
        }
    }

    void disjunction() {
        // An alternative may be empty, as in "a|", and then writes nothing. The loop ends at the
        // end of the pattern or at a ')', which is left for the caller to judge.
        alternative();
        while (!atEnd() && peek() == '|') {
            ++pos_;
            out_ += '|';
            alternative();
        }
    }

    void alternative() {
        while (!atEnd() && peek() != '|' && peek() != ')') {
            const bool quantifiable = term();
            quantifier(quantifiable);
        }
    }

    // Writes one term and answers whether JavaScript allows a quantifier after it.
    bool term() {
        const char32_t c = peek();
        switch (c) {
            case '^':
                ++pos_;
                // With "m" a line starts at the start of the text or after one of JavaScript's
                // four line terminators. This is spelled out so that it does not hang on PCRE2's
                // own newline setting.
                out_ += multiline_ ? "(?:\\A|(?<=[\\n\\r\\x{2028}\\x{2029}]))" : "^";
                return false;
            case '$':
                ++pos_;
                // PCRE2's "$" would also match before a final newline; with "m"
                // JavaScript ends a line at its four line terminators only.
                out_ += multiline_ ? "(?=[\\n\\r\\x{2028}\\x{2029}]|\\z)" : "\\z";
                return false;
            case '.':
                ++pos_;
                out_ += kDot;
                return true;
            case '\\': return atomEscape();
            case '(': return group();
            case '[': characterClass(); return true;
            case '*':
            case '+':
            case '?': throw SyntaxError{"nothing to repeat"};
            case '{':
                // Without "u" a brace that forms no quantifier is ordinary text: "{x" matches
                // itself, while "{2}" with nothing before it is an error.
                if (unicode_ || bracedQuantifierLength() > 0) throw SyntaxError{"nothing to repeat"};
                break;
            case '}':
            case ']':
                if (unicode_) throw SyntaxError{"lone quantifier bracket"};
                break;
            default: break;
        }
        ++pos_;
        literal(c);
        return true;
    }

    // Length of a "{n}", "{n,}" or "{n,m}" at the current position, 0 if there is none.
    std::size_t bracedQuantifierLength() const {
        std::size_t i = pos_ + 1;
        const auto digits = [&] {
            const std::size_t start = i;
            while (i < p_.size() && isDigit(p_[i])) ++i;
            return i > start;
        };
        // The lower bound is required, so "{,5}" gives 0 and is read as text without "u". For
        // "{2,5}" at position 0, i stops at the '}' at index 4 and the length is 4 + 1 - 0 = 5.
        if (!digits()) return 0;
        if (i < p_.size() && p_[i] == ',') {
            ++i;
            // The result is ignored because "{2,}" has no upper bound.
            digits();
        }
        return i < p_.size() && p_[i] == '}' ? i + 1 - pos_ : 0;
    }

    void quantifier(bool quantifiable) {
        std::size_t length = 0;
        if (peek() == '*' || peek() == '+' || peek() == '?') {
            length = 1;
        } else if (peek() == '{') {
            length = bracedQuantifierLength();
            // Without "u" the brace stays unread, and the next term() takes it as a literal.
            if (length == 0 && unicode_) throw SyntaxError{"incomplete quantifier"};
        }
        if (length == 0) return;
        if (!quantifiable) throw SyntaxError{"nothing to repeat"};
        // Quantifiers mean the same in both syntaxes and consist of ASCII characters, so they are
        // copied as they stand.
        for (std::size_t k = 0; k < length; ++k) out_ += static_cast<char>(p_[pos_ + k]);
        pos_ += length;
        if (peek() == '?') {
            ++pos_;
            out_ += '?';
        }
        // A second quantifier ("a*+", "a{2}*") is a JavaScript error, while PCRE2
        // would read it as possessive; the next term() refuses it.
    }

    // Translates from "(" to its ")" and answers whether a quantifier may follow: yes for
    // capturing and "(?:" groups, never for a lookbehind, and for a lookahead only without "u".
    bool group() {
        ++pos_;
        bool quantifiable = true;
        if (peek() == '?') {
            const char32_t kind = peek(1);
            if (kind == ':' || kind == '=' || kind == '!') {
                out_ += kind == ':' ? "(?:" : kind == '=' ? "(?=" : "(?!";
                quantifiable = kind == ':' || !unicode_;
                pos_ += 2;
            } else if (kind == '<' && (peek(2) == '=' || peek(2) == '!')) {
                out_ += peek(2) == '=' ? "(?<=" : "(?<!";
                quantifiable = false;
                pos_ += 3;
            } else if (kind == '<') {
                pos_ += 2;
                out_ += "(?<" + groupName() + ">";
            } else {
                throw SyntaxError{"invalid group"};
            }
        } else {
            out_ += '(';
        }
        disjunction();
        // The inner disjunction() stops at the end or at a ')', so past this check the current
        // character is the closing one.
        if (atEnd()) throw SyntaxError{"unterminated group"};
        ++pos_;
        out_ += ')';
        return quantifiable;
    }

    // Reads "name>" after "(?<" or "\k<". Names stay ASCII identifiers, the
    // form both JavaScript and PCRE2 accept.
    std::string groupName() {
        std::string name;
        while (!atEnd() && peek() != '>') {
            const char32_t c = peek();
            const bool allowed = isAsciiLetter(c) || c == '_' || (isDigit(c) && !name.empty());
            if (!allowed) throw SyntaxError{"invalid or unsupported group name"};
            name += static_cast<char>(c);
            ++pos_;
        }
        if (atEnd() || name.empty()) throw SyntaxError{"invalid group name"};
        ++pos_;
        return name;
    }

    bool atomEscape() {
        ++pos_;
        if (atEnd()) throw SyntaxError{"\\ at end of pattern"};
        const char32_t c = peek();
        switch (c) {
            case 'b':
            case 'B':
                ++pos_;
                out_ += wordBoundary(c == 'b');
                return false;
            case 'd':
            case 'D':
            case 'w':
            case 'W':
            case 's':
            case 'S':
                ++pos_;
                out_ += classEscapeAtom(c);
                return true;
            case 'k':
                // Without "u" and without a named group anywhere in the pattern, "\k" is just the
                // letter k; characterEscape() below returns it.
                if (!unicode_ && !hasNamedGroups_) break;
                ++pos_;
                if (peek() != '<') throw SyntaxError{"invalid named reference"};
                ++pos_;
                out_ += caseAware("\\k<" + groupName() + ">");
                return true;
            case 'p':
            case 'P':
                if (unicode_) throw SyntaxError{"Unicode property escapes are not supported"};
                break;
            default:
                if (c >= '1' && c <= '9') return decimalEscape();
                break;
        }
        literal(characterEscape(false));
        return true;
    }

    // Reads a number after the backslash as a group reference if the pattern has that many groups.
    // Otherwise, without "u", it starts over as a character escape: with 2 groups "\12" is octal,
    // 1 * 8 + 2 = 10, a line feed. The loop stops once the number passes 0xFFFF, which keeps it
    // from overflowing.
    bool decimalEscape() {
        const std::size_t start = pos_;
        std::size_t number = 0;
        while (!atEnd() && isDigit(peek()) && number <= 0xFFFF) number = number * 10 + (p_[pos_++] - '0');
        if (number <= groupCount_) {
            // PCRE2 takes "\g{n}" as a reference in all cases, whereas it may read a bare "\12" as
            // an octal code.
            out_ += caseAware("\\g{" + std::to_string(number) + "}");
            return true;
        }
        if (unicode_) throw SyntaxError{"reference to a group that does not exist"};
        pos_ = start;
        literal(characterEscape(false));
        return true;
    }

    // With "i" alone compile() leaves PCRE2_CASELESS off, so a reference needs a caseless group of
    // its own for "(a)\1" to match "aA". With "i" and "u" the option covers it.
    std::string caseAware(std::string reference) const {
        return ignoreCase_ && !unicode_ ? "(?i:" + reference + ")" : reference;
    }

    std::string wordBoundary(bool boundary) const {
        if (!(ignoreCase_ && unicode_)) return boundary ? "\\b" : "\\B";
        const std::string word = "[" + std::string(kWordBody) + "]";
        // A boundary has a word character on exactly one side; "\B" has one on both sides or on
        // neither. The negative lookarounds also hold at the ends of the text, which therefore
        // count as non-word.
        return boundary ? "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?=" + word + "))"
                        : "(?:(?<=" + word + ")(?=" + word + ")|(?<!" + word + ")(?!" + word + "))";
    }

    std::string classEscapeAtom(char32_t letter) const {
        ClassMembers members;
        addClassEscape(members, letter);
        return classPattern(members, false);
    }

    void addClassEscape(ClassMembers& members, char32_t letter) const {
        const bool foldedWord = ignoreCase_ && unicode_;
        switch (letter) {
            case 'd': members.escapes += "\\d"; break;
            case 'D': members.escapes += "\\D"; break;
            case 'w': members.escapes += foldedWord ? std::string(kWordBody) : "\\w"; break;
            case 'W':
                if (foldedWord) {
                    // A negated set cannot be nested in a class body as plain ranges, so it is
                    // kept apart, and classPattern() joins it as an alternative.
                    members.complements.emplace_back(kWordBody);
                } else {
                    members.escapes += "\\W";
                }
                break;
            case 's': members.escapes += kJsSpaces; break;
            default: members.complements.emplace_back(kJsSpaces); break;
        }
    }

    // A character escape after the backslash (already consumed). Answers the
    // code point; a lone surrogate, which no UTF-8 text contains, comes back as
    // itself and matches nothing.
    char32_t characterEscape(bool inClass) {
        // Reads without a bounds check; both callers have made sure that a character follows the
        // backslash.
        const char32_t c = p_[pos_++];
        switch (c) {
            case 't': return U'\t';
            case 'n': return U'\n';
            case 'v': return U'\v';
            case 'f': return U'\f';
            case 'r': return U'\r';
            case 'c': {
                const char32_t next = peek();
                const bool control = isAsciiLetter(next) || (inClass && !unicode_ && (isDigit(next) || next == '_'));
                if (control) {
                    ++pos_;
                    // Keeps the low five bits, so "\cJ" and "\cj" both give 10, a line feed.
                    return next % 32;
                }
                if (unicode_) throw SyntaxError{"invalid control escape"};
                --pos_;  // a backslash of its own, then "c" as a literal
                return U'\\';
            }
            case 'x':
                // "\x41" gives 4 * 16 + 1 = 65, 'A'. With fewer than two hex digits and no "u",
                // only the x is consumed and stands for itself.
                if (isHex(peek()) && isHex(peek(1))) {
                    const char32_t value = char32_t(hexValue(peek()) * 16 + hexValue(peek(1)));
                    pos_ += 2;
                    return value;
                }
                if (unicode_) throw SyntaxError{"invalid hexadecimal escape"};
                return U'x';
            case 'u': return unicodeEscape();
            case '0':
                if (!isDigit(peek())) return U'\0';
                if (unicode_) throw SyntaxError{"invalid decimal escape"};
                --pos_;
                return legacyOctal();
            default: break;
        }
        if (isDigit(c)) {
            if (unicode_) throw SyntaxError{"invalid escape"};
            if (c == '8' || c == '9') return c;
            --pos_;
            return legacyOctal();
        }
        if (unicode_) {
            static constexpr std::u32string_view kSyntax = U"^$\\.*+?()[]{}|/";
            // With "u" only syntax characters and "/" may be escaped needlessly, plus the hyphen
            // inside a class: "[\-]" passes and "\-" outside is an error.
            if (kSyntax.find(c) == std::u32string_view::npos && !(inClass && c == '-')) {
                throw SyntaxError{"invalid escape"};
            }
        }
        return c;
    }

    char32_t legacyOctal() {
        const char32_t first = p_[pos_++] - '0';
        char32_t value = first;
        if (isOctal(peek())) value = value * 8 + (p_[pos_++] - '0');
        if (first <= 3 && value != first && isOctal(peek())) value = value * 8 + (p_[pos_++] - '0');
        return value;
    }

    std::optional<char32_t> fourHexDigits(std::size_t at) const {
        // Answers none when fewer than four characters are left. The cursor is not moved, so a
        // caller can look ahead and advance only once it accepts the value.
        if (at + 4 > p_.size()) return std::nullopt;
        char32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            if (!isHex(p_[at + k])) return std::nullopt;
            value = value * 16 + char32_t(hexValue(p_[at + k]));
        }
        return value;
    }

    char32_t unicodeEscape() {
        if (unicode_ && peek() == '{') {
            std::size_t i = pos_ + 1;
            char32_t value = 0;
            while (i < p_.size() && isHex(p_[i]) && value <= 0x10FFFF) value = value * 16 + char32_t(hexValue(p_[i++]));
            if (i == pos_ + 1 || i >= p_.size() || p_[i] != '}' || value > 0x10FFFF) {
                throw SyntaxError{"invalid Unicode escape"};
            }
            pos_ = i + 1;
            return value;
        }
        const std::optional<char32_t> unit = fourHexDigits(pos_);
        if (!unit) {
            if (unicode_) throw SyntaxError{"invalid Unicode escape"};
            return U'u';
        }
        pos_ += 4;
        // "\uD83D\uDE00" is one character; the texts are read by code point.
        if (*unit >= 0xD800 && *unit <= 0xDBFF && peek() == '\\' && peek(1) == 'u') {
            const std::optional<char32_t> low = fourHexDigits(pos_ + 2);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                pos_ += 6;
                return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            }
        }
        return *unit;
    }

    static std::string plainChar(char32_t c) {
        // Everything but ASCII letters and digits goes out as a hex escape, so no literal can act
        // as PCRE2 syntax, inside a class or outside: "{" becomes "\x{7B}".
        return (c < 0x80 && (isAsciiLetter(c) || isDigit(c))) ? std::string(1, static_cast<char>(c)) : hexEscape(c);
    }

    void literal(char32_t c) {
        if (isSurrogate(c)) {
            out_ += kNothing;
        } else if (!ignoreCase_ || unicode_) {
            out_ += plainChar(c);  // with "i" and "u" the whole pattern is caseless
        } else if (isAsciiLetter(c)) {
            // 'k' becomes "[kK]" and not a caseless k, which in PCRE2 would match the Kelvin sign
            // U+212A too.
            out_ += {'[', static_cast<char>(c | 0x20), static_cast<char>(c & ~0x20), ']'};
        } else if (c >= 0x80) {
            // Without "u" JavaScript never lets a non-ASCII letter match an ASCII
            // one ("ſ" and "s"), while PCRE2's caseless matching does.
            out_ += "(?:" + std::string(kNonAscii) + "(?i:" + hexEscape(c) + "))";
        } else {
            out_ += plainChar(c);
        }
    }

    // One member of a class, or one end of a range: either `character` is set, or `escapeLetter`
    // holds one of d, D, w, W, s and S.
    struct ClassAtom {
        std::optional<char32_t> character;  // none: a class escape such as \d
        char32_t escapeLetter = 0;
    };

    ClassAtom classAtom() {
        const char32_t c = p_[pos_++];
        if (c != '\\') return {c};
        if (atEnd()) throw SyntaxError{"\\ at end of pattern"};
        const char32_t next = peek();
        static constexpr std::u32string_view kClassEscapes = U"dDwWsS";
        if (kClassEscapes.find(next) != std::u32string_view::npos) {
            ++pos_;
            return {std::nullopt, next};
        }
        // Inside a class "\b" is a backspace, not a word boundary.
        if (next == 'b') {
            ++pos_;
            return {U'\b'};
        }
        if (unicode_ && (next == 'k' || next == 'B' || next == 'p' || next == 'P')) {
            throw SyntaxError{"invalid class escape"};
        }
        return {characterEscape(true)};
    }

    void addAtom(ClassMembers& members, const ClassAtom& atom) const {
        if (atom.character)
            members.addRange(*atom.character, *atom.character);
        else
            addClassEscape(members, atom.escapeLetter);
    }

    void characterClass() {
        ++pos_;
        const bool negated = peek() == '^';
        if (negated) ++pos_;
        ClassMembers members;
        for (;;) {
            if (atEnd()) throw SyntaxError{"unterminated character class"};
            // Tested before a member is read, so a ']' right after the opening closes the class:
            // "[]" matches nothing and "[^]" any character. PCRE2 by default would take that
            // bracket as a member.
            if (peek() == ']') {
                ++pos_;
                break;
            }
            const ClassAtom from = classAtom();
            // A hyphen makes a range only when a further member follows; in "[a-]" it stands for
            // itself.
            if (peek() == '-' && hasAhead(1) && peek(1) != ']') {
                ++pos_;
                const ClassAtom to = classAtom();
                if (from.character && to.character) {
                    if (*from.character > *to.character) throw SyntaxError{"range out of order in character class"};
                    members.addRange(*from.character, *to.character);
                    continue;
                }
                // "[\w-z]": without "u" JavaScript reads the hyphen as itself.
                if (unicode_) throw SyntaxError{"invalid character class range"};
                addAtom(members, from);
                members.addRange('-', '-');
                addAtom(members, to);
                continue;
            }
            addAtom(members, from);
        }
        out_ += classPattern(members, negated);
    }

    // Writes the gathered members as one unit to which a quantifier can be applied. Pieces that
    // fit into one class body share a pair of brackets; the others become alternatives inside a
    // group.
    std::string classPattern(const ClassMembers& members, bool negated) const {
        const bool splitCase = ignoreCase_ && !unicode_;
        std::bitset<128> ascii = members.ascii;
        if (splitCase) {
            // With "i" alone the ASCII part is matched without PCRE2's caseless mode, so both
            // cases of a letter are set by hand: "[a]" becomes "[Aa]".
            for (char32_t c = 'A'; c <= 'Z'; ++c) {
                if (ascii.test(c) || ascii.test(c | 0x20)) ascii.set(c).set(c | 0x20);
            }
        }
        std::string body;
        for (char32_t c = 0; c < 0x80; ++c) {
            if (!ascii.test(c)) continue;
            char32_t last = c;
            while (last + 1 < 0x80 && ascii.test(last + 1)) ++last;
            // Runs of neighbours are written as ranges: a, b, c and x give "a-cx". Jumping to
            // `last` avoids writing the rest of the run again.
            body += plainChar(c);
            if (last > c) body += "-" + plainChar(last);
            c = last;
        }
        body += members.escapes;
        std::string wide;
        for (const auto& [lo, hi] : members.wide)
            wide += lo == hi ? hexEscape(lo) : hexEscape(lo) + "-" + hexEscape(hi);
        // Only with "i" but not "u" does the part above U+007F need a caseless alternative of its
        // own; in the other modes it can join the body.
        if (!splitCase) {
            body += wide;
            wide.clear();
        }

        std::vector<std::string> alternatives;
        if (!body.empty()) alternatives.push_back("[" + body + "]");
        if (!wide.empty()) alternatives.push_back(std::string(kNonAscii) + "(?i:[" + wide + "])");
        for (const std::string& complement : members.complements) alternatives.push_back("[^" + complement + "]");

        const bool onlyBody = alternatives.size() == 1 && !body.empty();
        if (negated && alternatives.empty()) return std::string(kAnyChar);
        if (negated && onlyBody) return "[^" + body + "]";
        if (!negated && alternatives.empty()) return std::string(kNothing);
        // A lone wide part is a lookahead followed by a group, so it goes on to be wrapped below;
        // otherwise a quantifier would apply to its last piece only.
        if (!negated && alternatives.size() == 1 && (onlyBody || wide.empty())) return alternatives.front();

        std::string joined;
        for (const std::string& alternative : alternatives) joined += (joined.empty() ? "" : "|") + alternative;
        // To negate several alternatives, the lookahead first refuses them all, and then exactly
        // one character is consumed.
        return negated ? "(?:(?!" + joined + ")" + std::string(kAnyChar) + ")" : "(?:" + joined + ")";
    }

    std::u32string p_;
    bool unicode_;
    bool ignoreCase_;
    bool multiline_;
    std::size_t pos_ = 0;
    // Capturing groups in the whole pattern, not just those read so far.
    std::size_t groupCount_ = 0;
    bool hasNamedGroups_ = false;
    std::string out_;
};

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

}  // namespace

// Outside the anonymous namespace: JsRegex::Compiled, a member of a class
// with external linkage, holds it.
struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

// What a JsRegex points to. It is filled in compile() and read-only from then on; `source` keeps
// the JavaScript pattern, not its translation.
struct JsRegex::Compiled {
    std::string source;
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    std::uint32_t captureCount = 0;
};

JsRegex::JsRegex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

Result<JsRegex> JsRegex::compile(std::string_view pattern, std::string_view flags) {
    const std::string shown = "/" + toUtf8Lossy(pattern) + "/" + toUtf8Lossy(flags);
    bool ignoreCase = false;
    bool unicode = false;
    bool multiline = false;
    for (const char flag : flags) {
        // An unknown flag is bound to `unicode` here, but the check below returns before anything
        // is written through the reference.
        bool& seen = flag == 'i' ? ignoreCase : flag == 'm' ? multiline : unicode;
        if ((flag != 'i' && flag != 'u' && flag != 'm') || seen) {
            return fail("Regular expression " + shown + ": unsupported or repeated flag \"" + toUtf8Lossy({&flag, 1}) +
                        "\"");
        }
        seen = true;
    }
    // Both decodeUtf8() and the Translator's view of code points rest on this check, so it has to
    // come first.
    if (!isValidUtf8(pattern)) return fail("Regular expression " + shown + ": the pattern is not valid UTF-8");

    std::string translated;
    try {
        translated = Translator(decodeUtf8(pattern), unicode, ignoreCase, multiline).run();
    } catch (const SyntaxError& error) {
        return fail("Invalid regular expression " + shown + ": " + error.reason);
    }

    // No PCRE2_UCP: \w, \d and \b stay ASCII as in JavaScript. An unset group
    // matches the empty string when referred to, as in JavaScript.
    std::uint32_t options = PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
    if (ignoreCase && unicode) options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto compiled = std::make_shared<Compiled>();
    compiled->source = std::string(pattern);
    compiled->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options,
                                       &errorCode, &errorOffset, nullptr));
    // PCRE2 can still refuse what the Translator lets through, such as two groups of the same
    // name.
    if (!compiled->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof message);
        return fail("Invalid regular expression " + shown + ": " + reinterpret_cast<const char*>(message));
    }
    pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &compiled->captureCount);
    return JsRegex(std::move(compiled));
}

const std::string& JsRegex::source() const { return compiled_->source; }

namespace {

// Runs one match with its own match data, so one compiled expression serves
// several threads. A match that exceeds PCRE2's backtracking limits counts as
// no match.
MatchData matchAt(const pcre2_code* code, std::string_view text, std::size_t from) {
    // PCRE2 is told below to skip its own UTF check, so invalid text must be turned away here.
    // `from` may equal the size, where an empty match is possible; if it falls inside a character,
    // it moves on to the next one.
    if (from > text.size() || !isValidUtf8(text)) return nullptr;
    while (from < text.size() && (static_cast<std::uint8_t>(text[from]) & 0xC0) == 0x80) ++from;
    MatchData data(pcre2_match_data_create_from_pattern(code, nullptr));
    if (!data) return nullptr;
    // The whole text is passed with a start offset instead of a cut-off piece, so that
    // lookbehinds, "^" and "\b" see what stands before `from`.
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, PCRE2_NO_UTF_CHECK,
                               data.get(), nullptr);
    // The match data has room for all groups of the pattern, so a match gives a positive count; no
    // match and errors are negative.
    return rc > 0 ? std::move(data) : nullptr;
}

}  // namespace

bool JsRegex::test(std::string_view text) const { return matchAt(compiled_->code.get(), text, 0) != nullptr; }

std::optional<JsRegex::Match> JsRegex::exec(std::string_view text, std::size_t from) const {
    const MatchData data = matchAt(compiled_->code.get(), text, from);
    if (!data) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    Match match{ovector[0], ovector[1], {}};
    // Runs from 0 up to and including captureCount, as pair 0 is the whole match. A group that
    // took no part still gets an entry, which keeps indexes equal to group numbers: "(a)|(b)" on
    // "b" gives "b", an empty entry, "b".
    for (std::uint32_t k = 0; k <= compiled_->captureCount; ++k) {
        const PCRE2_SIZE begin = ovector[2 * k];
        const PCRE2_SIZE end = ovector[2 * k + 1];
        if (begin == PCRE2_UNSET)
            match.groups.emplace_back();
        else
            match.groups.emplace_back(std::string(text.substr(begin, end - begin)));
    }
    return match;
}

}  // namespace lumra

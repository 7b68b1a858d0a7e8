/*
 * Wraps utf8proc for text the user typed. Functions that edit characters decode with codePoints(),
 * work on whole code points and encode again with utf8Of(), so no multi-byte character is cut.
 * Decomposition instead hands the UTF-8 to utf8proc in one call. Both ways repair the input with
 * toUtf8Lossy() first.
 */
#include "app/workspace/unicode_text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "common/utf8.h"

namespace lumra::app {

std::u32string codePoints(std::string_view text) {
    const std::string valid = toUtf8Lossy(text);
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(valid.data());
    auto left = static_cast<utf8proc_ssize_t>(valid.size());
    std::u32string points;
    while (left > 0) {
        utf8proc_int32_t point = 0;
        const auto used = utf8proc_iterate(bytes, left, &point);
        // Also keeps the loop from spinning: a result of zero or less would never bring `left`
        // down to 0.
        if (used <= 0) break;  // cannot happen on well-formed UTF-8
        points.push_back(static_cast<char32_t>(point));
        bytes += used;
        left -= used;
    }
    return points;
}

std::string utf8Of(std::u32string_view points) {
    std::string text;
    for (const char32_t point : points) {
        // One code point takes at most four bytes in UTF-8; the buffer is not terminated, so the
        // append needs the length.
        utf8proc_uint8_t buffer[4];
        const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(point), buffer);
        text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return text;
}

std::string lowerCased(std::string_view text) {
    std::u32string points = codePoints(text);
    // Maps one code point to exactly one other, so the count stays the same and the loop can write
    // in place.
    for (char32_t& point : points)
        point = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(point)));
    return utf8Of(points);
}

std::string foldedForMatching(std::string_view text) {
    std::u32string points;
    // Lower-casing comes first, then decomposition splits accents off as separate marks for the
    // loop to drop: "Ğ" becomes "ğ", then "g" and U+0306, then "g".
    for (const char32_t point : codePoints(decomposed(lowerCased(text)))) {
        if (point >= U'\u0300' && point <= U'\u036F') continue;
        // The dotless "ı" has no decomposition, so it needs its own replacement.
        points.push_back(point == U'ı' ? U'i' : point);
    }
    return utf8Of(points);
}

std::string firstUpperCased(std::string_view text, std::string_view language) {
    std::u32string points = codePoints(text);
    if (points.empty()) return {};
    char32_t& first = points.front();
    // The language must be exactly "tr"; a tag such as "tr-TR" takes the general mapping.
    first = first == U'i' && language == "tr"
                ? U'İ'
                : static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(first)));
    return utf8Of(points);
}

namespace {

std::string utf8procMapped(std::string_view text, utf8proc_option_t options) {
    const std::string valid = toUtf8Lossy(text);
    utf8proc_uint8_t* mapped = nullptr;
    const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                                     static_cast<utf8proc_ssize_t>(valid.size()), &mapped, options);
    // utf8proc_map allocates the result with malloc, so it is released with free. Ownership is
    // taken before the length is checked, so every return path is covered.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    // Mapping fails only on ill-formed input or when memory runs out; the
    // text then stays as it was.
    if (length < 0) return valid;
    return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

}  // namespace

std::string decomposed(std::string_view text) { return utf8procMapped(text, UTF8PROC_DECOMPOSE); }

std::string decomposedCompat(std::string_view text) {
    return utf8procMapped(text, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT));
}

bool isLetterOrDigit(char32_t point) {
    // Combining marks are in none of these categories, so an accent split off by decomposed()
    // counts as neither letter nor digit.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(point))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

bool isWhiteSpace(char32_t point) {
    // The two line separators and U+FEFF are named here because their categories are not ZS; the
    // no-break space is ZS and is caught below.
    if ((point >= U'\t' && point <= U'\r') || point == U' ' || point == U'\u2028' || point == U'\u2029' ||
        point == U'\uFEFF')
        return true;
    return utf8proc_category(static_cast<utf8proc_int32_t>(point)) == UTF8PROC_CATEGORY_ZS;
}

std::string firstCodePoints(std::string_view text, std::size_t count) {
    const std::u32string points = codePoints(text);
    // Even uncut text is returned in its repaired form, so the result is well-formed UTF-8 either
    // way.
    if (points.size() <= count) return toUtf8Lossy(text);
    return utf8Of(std::u32string_view(points).substr(0, count));
}

std::string trimmed(std::string_view text) {
    std::u32string points = codePoints(text);
    // `end` is one past the last kept character; for text that is all blanks both meet and the
    // result is empty.
    std::size_t begin = 0, end = points.size();
    while (begin < end && isWhiteSpace(points[begin])) ++begin;
    while (end > begin && isWhiteSpace(points[end - 1])) --end;
    return utf8Of(std::u32string_view(points).substr(begin, end - begin));
}

std::string collapsedWhiteSpace(std::string_view text) {
    std::u32string collapsed;
    // Leading blanks are skipped while the result is empty, and later runs add one space, so at
    // most one is left to remove at the end: " a \t b " gives "a b".
    for (const char32_t point : codePoints(text)) {
        if (!isWhiteSpace(point))
            collapsed += point;
        else if (!collapsed.empty() && collapsed.back() != U' ')
            collapsed += U' ';
    }
    if (!collapsed.empty() && collapsed.back() == U' ') collapsed.pop_back();
    return utf8Of(collapsed);
}

}  // namespace lumra::app

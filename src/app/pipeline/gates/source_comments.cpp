/*
 * Copies a text once from front to back and leaves its comments out, without parsing the language.
 * The main loop and the lambdas share the position `at`; each branch handles one construct, moves
 * `at` past it and continues. Strings are tried first, which keeps comment marks inside them from
 * being taken for comments.
 */
#include "app/pipeline/gates/source_comments.h"

namespace lumra::app {

std::string withoutComments(std::string_view source, CommentSyntax syntax) {
    const bool sql = syntax == CommentSyntax::Sql;
    std::string out;
    out.reserve(source.size());
    std::size_t at = 0;
    // Past the end this gives '\0', so a "/" or "-" that is the last character matches no comment
    // mark and is copied.
    const auto next = [&](std::size_t offset) { return at + offset < source.size() ? source[at + offset] : '\0'; };
    const auto skipToLineEnd = [&] {
        const auto lineEnd = source.find('\n', at);
        // Stops on the line break, not behind it, so the main loop copies it and the lines stay
        // separate.
        at = lineEnd == std::string_view::npos ? source.size() : lineEnd;
    };
    while (at < source.size()) {
        const char c = source[at];
        if (c == '"' || c == '\'' || (c == '`' && !sql)) {
            // A quoted string ends at its closing quote. In scripts an
            // unclosed one (an apostrophe in JSX text) ends at its line.
            const bool spansLines = sql || c == '`';
            out += c;
            ++at;
            while (at < source.size()) {
                const char d = source[at];
                if (d == '\\' && !sql && at + 1 < source.size()) {
                    // The backslash and the character after it are copied as a pair, so an escaped
                    // quote does not end the string.
                    out.append(source.substr(at, 2));
                    at += 2;
                    continue;
                }
                if (d == '\n' && !spansLines) break;
                out += d;
                ++at;
                if (d == c) break;
            }
            continue;
        }
        if (c == '/' && next(1) == '*') {
            const auto close = source.find("*/", at + 2);
            // A block comment that is never closed runs to the end of the text.
            const auto end = close == std::string_view::npos ? source.size() : close + 2;
            for (std::size_t i = at; i < end; ++i) {
                if (source[i] == '\n') out += '\n';
            }
            at = end;
            continue;
        }
        if (sql && c == '-' && next(1) == '-') {
            skipToLineEnd();
            continue;
        }
        if (!sql && c == '/' && next(1) == '/' && (at == 0 || source[at - 1] != ':')) {
            skipToLineEnd();
            continue;
        }
        out += c;
        ++at;
    }
    return out;
}

}  // namespace lumra::app

/*
 * Builds a quoted SQL literal by doubling inner quotes: O'Brien becomes 'O''Brien', empty text
 * becomes ''.
 */
#include "app/prompts/rules/sql_literal.h"

namespace lumra::app {

std::string sqlStringLiteral(std::string_view text) {
    std::string literal = "'";
    for (const char c : text) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

}  // namespace lumra::app

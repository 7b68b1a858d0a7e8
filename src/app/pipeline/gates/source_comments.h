#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The comment syntax of the text being read.
enum class CommentSyntax {
    // JavaScript and its relatives: "/* ... */" and "// ...". Quoted strings
    // and template literals are kept whole, so a "//" or "/*" inside one (a
    // protocol-relative address, a glob such as "src/*") neither hides the
    // rest of the line nor swallows the code up to a later "*/". A "//" right
    // after ":" is kept as well, so addresses outside strings (in JSX text, in
    // an environment file) survive.
    Script,
    // SQL: "/* ... */" and "-- ...". Strings ('...') and quoted names ("...")
    // are kept whole, may span lines and know no backslash escapes (a quote
    // inside is doubled, which reads as two strings side by side).
    Sql,
};

// Source text without its comments, for the scanners that look for keys,
// test cases and tables in what the code really says. Line breaks inside
// block comments are kept.
std::string withoutComments(std::string_view source, CommentSyntax syntax = CommentSyntax::Script);

}  // namespace lumra::app

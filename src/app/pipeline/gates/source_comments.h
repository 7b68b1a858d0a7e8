#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// Source text without its "/* ... */" and "// ..." comments, for the scanners
// that look for keys and test cases in what the code really says. Quoted
// strings and template literals are kept whole, so a "//" or "/*" inside one
// (a protocol-relative address, a glob such as "src/*") neither hides the
// rest of the line nor swallows the code up to a later "*/". A "//" right
// after ":" is kept as well, so addresses outside strings (in JSX text, in an
// environment file) survive. Line breaks inside block comments are kept.
std::string withoutComments(std::string_view source);

}  // namespace lumra::app

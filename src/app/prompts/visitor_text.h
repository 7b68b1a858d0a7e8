#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumra::app {

// Text that anyone who reaches a live product can write (its logged flows
// and error messages), made safe to quote in a prompt: one line (control
// characters, line breaks and U+2028/U+2029 become spaces), trimmed, with no
// code fence marker left in it (each "```" becomes "'''"), and at most
// `limit` characters, with "…" after a cut.
std::string visitorLine(std::string_view text, std::size_t limit);

}  // namespace lumra::app

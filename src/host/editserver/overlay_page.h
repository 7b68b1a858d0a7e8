#pragma once

#include <string>
#include <string_view>

namespace lumra::host {

// The edit panel page answered to GET /overlay. `query` is the part of the
// request target after the first "?": `lang=en` selects English (anything
// else Turkish), and `s` is the panel identity, taken only when it is 1 to 64
// hexadecimal digits.
std::string overlayPage(const std::string& token, std::string_view query);

}  // namespace lumra::host

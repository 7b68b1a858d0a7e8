#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// Percent-encodes `text` for use as one query value or path segment: every
// byte except letters, digits and - _ . ! ~ * ' ( ) is written as %XX, the
// way browsers encode a URI component.
std::string encodeUriComponent(std::string_view text);

}  // namespace lumra::app

#pragma once

#include <string>
#include <string_view>

namespace lumra {

// `text` safe inside an HTML element or a quoted attribute value: "&", "<",
// ">", '"' and "'" as character references.
std::string htmlEscaped(std::string_view text);

}  // namespace lumra

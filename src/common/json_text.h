#pragma once

#include <string>
#include <string_view>

namespace lumra {

// Appends `text` (valid UTF-8) to `out` as a quoted JSON string. Meant for hot
// paths that write JSON text directly instead of building a document first.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace lumra

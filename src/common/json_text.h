#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lumra {

// The compact JSON text of `value`, with every ill-formed UTF-8 sequence in
// its strings replaced by U+FFFD. Text from files, programs, paths and the
// network may be damaged; one damaged string must not cost the whole document
// (the strict writer throws instead).
std::string jsonText(const nlohmann::json& value);

// Appends `text` (valid UTF-8) to `out` as a quoted JSON string. Meant for hot
// paths that write JSON text directly instead of building a document first.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace lumra

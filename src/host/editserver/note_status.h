#pragma once

#include <optional>
#include <string_view>

namespace lumra::host {

// The HTTP code that answers a note with `status`, or none for a word outside
// the note status vocabulary.
std::optional<int> noteStatusCode(std::string_view status);

}  // namespace lumra::host

#pragma once

#include <string>
#include <string_view>

namespace lumra::host {

// The longest note the desktop receives, in Unicode scalar values.
inline constexpr std::size_t kMaxNoteChars = 4000;

// The note as the desktop receives it: its first kMaxNoteChars characters,
// with white space trimmed at both ends. `text` must be valid UTF-8.
std::string trimmedNote(std::string_view text);

}  // namespace lumra::host

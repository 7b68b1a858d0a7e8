#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lumra::app {

// The bytes of a file in a product folder, or none when it cannot be read.
std::optional<std::string> readFileText(const std::filesystem::path& path);

// Writes `bytes` as `target` through a temporary file in the same folder
// renamed into place, so the file is either whole or untouched; the
// temporary file never outlives a failure.
Status writeFileReplacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace lumra::app

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumra::app {

// The bytes of a file in a product folder, or none when it cannot be read.
std::optional<std::string> readFileText(const std::filesystem::path& path);

}  // namespace lumra::app

#pragma once

#include <filesystem>
#include <string>

namespace lumra::app {

// The trimmed text of the product's "LUMRA-SPEC.md"; empty when the file is
// missing or cannot be read.
std::string readProductSpec(const std::filesystem::path& folder);

// The same for the product's "LUMRA-CHANGELOG.md".
std::string readChangelog(const std::filesystem::path& folder);

}  // namespace lumra::app

#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// The per-user folder in which the application named `identifier` keeps its
// data (credentials now, its database later): "$XDG_DATA_HOME/<identifier>",
// "~/.local/share/<identifier>" by default. Created with any missing parents
// on every call; the folder itself is open to its owner alone. The error is
// the system's text.
Result<std::filesystem::path> appDataFolder(const std::string& identifier);

}  // namespace lumra::platform

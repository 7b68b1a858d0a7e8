#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// Makes links of `scheme` open `executable` for the current user (the link is
// passed as the program's first argument).
Status registerLinkScheme(const std::string& scheme, const std::string& identifier,
                          const std::filesystem::path& executable);

}  // namespace lumra::platform

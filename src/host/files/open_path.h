#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace lumra::host {

// The path rule for opening: `path` must exist and resolve to the projects
// root or something inside it. Answers the canonical path; the refusals quote
// `path` exactly as passed.
Result<std::filesystem::path> check_open_path(const std::string& path);

// Shows the folder, or opens the file, at `path` with the desktop's default
// program once check_open_path allows it. The program gets the canonical
// path, so what it opens is what was checked.
Status open_path(const std::string& path);

}  // namespace lumra::host

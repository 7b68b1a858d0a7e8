#pragma once

#include <filesystem>

#include "common/result.h"

namespace lumra::platform {

// Shows a folder in the desktop's file manager, or opens a file with the
// program associated with its type ("xdg-open", found on PATH). The path is
// handed over as one argument, never through a shell. Answers once the
// opener has started, without waiting for it; a thread of its own collects
// its end. When the opener cannot be started, the error is its name and the
// system's text.
Status openWithDefaultProgram(const std::filesystem::path& path);

}  // namespace lumra::platform

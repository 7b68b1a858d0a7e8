#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// Shows a folder in the desktop's file manager, or opens a file with the
// program associated with its type ("xdg-open", found on PATH). The path is
// handed over as one argument, never through a shell. Answers once the
// opener has started, without waiting for it; a thread of its own collects
// its end. When the opener cannot be started, the error is its name and the
// system's text.
Status openWithDefaultProgram(const std::filesystem::path& path);

// Opens an http or https address in the default browser, the same way. Any
// other scheme, and an address with spaces or control characters, is
// refused: the opener would hand it to whatever program claims it.
Status openInBrowser(const std::string& url);

}  // namespace lumra::platform

#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace lumra::host {

// Where a copy goes: the canonical folder that receives it, and the file's
// name in that folder.
struct CopyTarget {
    std::filesystem::path folder;
    std::string name;
};

// The path rule for copy targets: `dest` must name a file whose parent folder
// exists and resolves to the projects root or a folder inside it, and must not
// itself be a symbolic link. The refusals quote `dest` exactly as passed.
Result<CopyTarget> check_copy_target(const std::string& dest);

// Copies the file `src`, which may be any file the user can read (a picture
// chosen in the open-file dialog, say), to `dest` once check_copy_target
// allows it, creating or replacing it. The copy is written inside the checked
// folder and renamed into place, so a link planted at `dest` after the check
// is replaced, never followed. Other failures give the system's text.
Status copy_file(const std::string& src, const std::string& dest);

}  // namespace lumra::host

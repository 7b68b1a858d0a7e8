#pragma once

#include <string>

#include "common/result.h"
#include "platform/folder_handle.h"

namespace lumra::platform {

// Copies the regular file `source` (any file the user may read) into `folder`
// under `name` (one path component), creating it or replacing it whole. The
// copy goes into a new temporary file inside `folder` and is then renamed
// over `name`, so whatever `name` is by then, even a symbolic link planted
// after the caller looked, is replaced and never followed, and a failed copy
// leaves the old file as it was. The copy keeps the source's permission bits
// and modification time. The error is the system's text.
Status copyFileInto(const std::string& source, const FolderHandle& folder, const std::string& name);

}  // namespace lumra::platform

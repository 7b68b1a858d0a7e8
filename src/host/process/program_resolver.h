#pragma once

#include <optional>
#include <string>

namespace lumra::host {

// The executable that starting `name` runs: a name with a "/" is used as it
// is; otherwise the first executable regular file called `name` in the folders
// of `searchPath` (":"-separated), then in `home`/.local/bin, where the Claude
// Code CLI installs itself. A name found nowhere comes back unchanged.
std::string resolve_program(const std::string& name, const std::string& searchPath,
                            const std::optional<std::string>& home);

// The same, with PATH and the home folder of the running process.
std::string resolve_program(const std::string& name);

}  // namespace lumra::host

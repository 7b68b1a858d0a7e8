#pragma once

#include <string>

#include "common/result.h"

namespace lumra::host {

// Refuses a working folder that does not resolve to the projects root or a
// folder inside it. The refusals quote `cwd` exactly as passed.
Status check_working_folder(const std::string& cwd);

}  // namespace lumra::host

#pragma once

#include <string>

namespace lumra::platform {

// A stable key for the user running this process (the numeric user id).
std::string currentUserKey();

// True when this process runs with the system's highest rights (root).
bool runningAsRoot();

}  // namespace lumra::platform

#pragma once

#include <string>

namespace lumra::platform {

// A stable key for the user running this process (the numeric user id).
std::string currentUserKey();

}  // namespace lumra::platform

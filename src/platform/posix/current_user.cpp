/*
 * Identifies the user by real id, but judges root by effective id.
 */
#include "platform/current_user.h"

#include <unistd.h>

namespace lumra::platform {

std::string currentUserKey() { return std::to_string(getuid()); }

bool runningAsRoot() { return geteuid() == 0; }

}  // namespace lumra::platform

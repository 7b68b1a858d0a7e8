#include "platform/current_user.h"

#include <unistd.h>

namespace lumra::platform {

std::string currentUserKey() { return std::to_string(getuid()); }

}  // namespace lumra::platform

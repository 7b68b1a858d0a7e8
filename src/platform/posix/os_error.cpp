/*
 * Formats system errors as message plus number.
 */
#include "platform/os_error.h"

#include <cstring>

namespace lumra::platform {

std::string osError(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

std::string osError(const std::error_code& code) {
    // Values of other categories are not errno codes, so strerror would describe them wrongly.
    if (code.category() == std::system_category() || code.category() == std::generic_category())
        return osError(code.value());
    return code.message();
}

}  // namespace lumra::platform

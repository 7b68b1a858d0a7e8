#pragma once

#include <string>
#include <system_error>

namespace lumra::platform {

// The operating system's text for an error, the form in which failures of
// the system reach the user unchanged: "No such file or directory (os error 2)".
std::string osError(int code);
std::string osError(const std::error_code& code);

}  // namespace lumra::platform

#pragma once

#include <optional>
#include <string>

namespace lumra::host {

// The value of JAVA_HOME, ANDROID_HOME or ANDROID_SDK_ROOT, unchanged. Any
// other name is never revealed. None when the name is not one of these, the
// variable is unset or empty, or its value is not valid UTF-8.
std::optional<std::string> read_env(const std::string& name);

}  // namespace lumra::host

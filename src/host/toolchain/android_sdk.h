#pragma once

#include <optional>
#include <string>

namespace lumra::host {

// The Android SDK folder named by ANDROID_HOME, else by ANDROID_SDK_ROOT
// (answered exactly as set), else the first default location under the home
// folder that holds an SDK. A folder counts as an SDK when it has at least one
// of the sub-folders platform-tools, platforms, cmdline-tools, build-tools or
// licenses. None when nothing qualifies; an unreadable candidate is skipped.
std::optional<std::string> detect_android_sdk();

}  // namespace lumra::host

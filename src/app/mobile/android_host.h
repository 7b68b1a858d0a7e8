#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/foundation/host_processes.h"
#include "common/result.h"

namespace lumra::app {

// What the Android checks need from the host: its process commands, the
// environment variables it lets the app read, and its look-up of the Android
// SDK. A missing function counts as an answer of none (for the SDK: a look-up
// that failed).
struct AndroidHost {
    HostProcesses processes;
    // The value of JAVA_HOME, ANDROID_HOME or ANDROID_SDK_ROOT, or none when
    // unset.
    std::function<std::optional<std::string>(const std::string& name)> readEnv;
    // The SDK folder, none when there is no SDK, an error when the look-up
    // itself failed.
    std::function<Result<std::optional<std::string>>()> detectAndroidSdk;
};

// How long `java -version` and `jarsigner -verify` may take. Far more than
// they need even on a cold disk, so only a program that hangs reaches it.
inline constexpr std::chrono::seconds kJavaToolTimeLimit{120};

// JAVA_HOME as the host gives it, none when unset or empty.
std::optional<std::string> javaHome(const AndroidHost& host);

}  // namespace lumra::app

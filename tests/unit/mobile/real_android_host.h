#pragma once

#include <optional>
#include <string>

#include "app/mobile/android_host.h"
#include "host/process/app_processes.h"

namespace lumra::test {

// The host's real process commands, and JAVA_HOME as the test sets it
// (none: unset) without touching the test's own environment.
inline app::AndroidHost realAndroidHost(host::ProcessRunner& runner, std::optional<std::string> javaHome = {}) {
    app::AndroidHost host{.processes = host::appProcesses(runner)};
    host.readEnv = [javaHome](const std::string& name) { return name == "JAVA_HOME" ? javaHome : std::nullopt; };
    return host;
}

}  // namespace lumra::test

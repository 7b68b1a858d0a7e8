/*
 * Reads JAVA_HOME through the host, folding a missing reader, an unset variable and an empty value
 * into none.
 */
#include "app/mobile/android_host.h"

namespace lumra::app {

std::optional<std::string> javaHome(const AndroidHost& host) {
    if (!host.readEnv) return std::nullopt;
    auto value = host.readEnv("JAVA_HOME");
    if (!value || value->empty()) return std::nullopt;
    return value;
}

}  // namespace lumra::app

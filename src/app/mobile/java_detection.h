#pragma once

#include <optional>
#include <string_view>

#include "app/mobile/android_host.h"

namespace lumra::app {

struct JavaDetection {
    bool present = false;
    // None when the runtime's version line could not be read.
    std::optional<int> major;

    bool operator==(const JavaDetection&) const = default;
};

// The major version in what `java -version` printed: the first
// `version "N"` or `version "N.M"`, where the old "1.M" style means M.
std::optional<int> javaMajorVersion(std::string_view versionText);

// Java as the Android build would find it: `java -version` from the search
// path, else JAVA_HOME/bin/java. A runtime that starts is present whatever
// its exit code; its version comes from standard error, or from standard
// output when standard error is empty.
JavaDetection detectJava(const AndroidHost& host);

}  // namespace lumra::app

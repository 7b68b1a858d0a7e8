#pragma once

#include <optional>

#include "app/mobile/android_host.h"

namespace lumra::app {

// The oldest Java the Android build tools accept.
inline constexpr int kMinimumJavaMajor = 17;

// What stops an Android package before any agent time is spent.
enum class AndroidPrerequisiteIssue { None, NoJava, OldJava, NoSdk };

struct AndroidPrerequisites {
    AndroidPrerequisiteIssue issue = AndroidPrerequisiteIssue::None;
    // Java's major version, for the message; none when Java is absent or
    // its version could not be read.
    std::optional<int> javaMajor;

    bool operator==(const AndroidPrerequisites&) const = default;
};

// Java and the SDK, looked up side by side. The first that applies: Java
// absent, Java older than kMinimumJavaMajor, no SDK found. Java whose version
// cannot be read counts as good enough, and an SDK look-up that failed is no
// issue: the build itself tells, and the user is not stopped on a guess.
AndroidPrerequisites checkAndroidPrerequisites(const AndroidHost& host);

}  // namespace lumra::app

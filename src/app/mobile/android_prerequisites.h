#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "app/mobile/android_host.h"
#include "common/enum_names.h"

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

namespace lumra {

template <>
struct EnumNames<app::AndroidPrerequisiteIssue> {
    using I = app::AndroidPrerequisiteIssue;
    static constexpr std::array<std::pair<I, std::string_view>, 4> table{{
        {I::None, "none"}, {I::NoJava, "no-java"}, {I::OldJava, "old-java"}, {I::NoSdk, "no-sdk"}}};
};

}  // namespace lumra

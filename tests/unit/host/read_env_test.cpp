/*
 * Checks that read_env hands out three toolchain variables under their exact names and has no
 * value for other names. ScopedEnv puts known values in place first, so the results do not hang on
 * the machine's own settings.
 */
#include <gtest/gtest.h>

#include "host/toolchain/read_env.h"
#include "support/scoped_env.h"

namespace lumra::host {
namespace {

using test::ScopedEnv;

TEST(ReadEnv, RevealsOnlyTheThreeToolchainVariables) {
    ScopedEnv java("JAVA_HOME", "  /opt/jdk 17  ");
    ScopedEnv android("ANDROID_HOME", "/opt/android");
    ScopedEnv sdkRoot("ANDROID_SDK_ROOT", std::nullopt);
    // Set on purpose, like the two below: a refused name must give nothing even though a value
    // exists.
    ScopedEnv lowerJava("java_home", "/opt/lower");
    ScopedEnv profile("USERPROFILE", "/home/someone");
    ScopedEnv secret("ANTHROPIC_API_KEY", "sk-secret");

    struct Case {
        std::string name;
        std::optional<std::string> expected;
    };
    // Neither names nor values are trimmed, so "JAVA_HOME " with its trailing space is an unknown
    // name.
    const Case cases[] = {
        {"JAVA_HOME", "  /opt/jdk 17  "},  // not trimmed
        {"ANDROID_HOME", "/opt/android"},
        {"ANDROID_SDK_ROOT", std::nullopt},  // unset
        {"java_home", std::nullopt},
        {"android_home", std::nullopt},
        {"PATH", std::nullopt},
        {"HOME", std::nullopt},
        {"USERPROFILE", std::nullopt},
        {"ANTHROPIC_API_KEY", std::nullopt},
        {"JAVA_HOME ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_env(c.name), c.expected) << "'" << c.name << "'";
}

TEST(ReadEnv, AnEmptyOrUndecodableValueIsNoValue) {
    // The byte 0xFF never occurs in valid UTF-8, so the second path cannot be decoded; both values
    // must look like an unset variable.
    for (const std::string value : {"", "/opt/jdk\xFF"}) {
        ScopedEnv java("JAVA_HOME", value);
        EXPECT_EQ(read_env("JAVA_HOME"), std::nullopt) << value;
    }
}

}  // namespace
}  // namespace lumra::host

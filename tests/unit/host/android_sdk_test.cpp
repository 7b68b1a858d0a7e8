/*
 * Checks where detect_android_sdk finds an SDK, using real folders in a temporary home.
 * ANDROID_HOME is tried first, then ANDROID_SDK_ROOT, then Android/Sdk and Library/Android/sdk
 * below the home folder. A candidate counts when it holds a sub-folder with one of the known
 * marker names; otherwise the search goes on to the next.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/toolchain/android_sdk.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempHome;

// A folder with one sub-folder of the given name (none when `marker` is empty).
fs::path makeFolder(const fs::path& folder, const std::string& marker) {
    fs::create_directories(marker.empty() ? folder : folder / marker);
    return folder;
}

TEST(DetectAndroidSdk, PrefersTheVariablesThenTheHomeDefaults) {
    TempHome home;
    const auto h = home.path();
    const std::string sdkA = makeFolder(h / "sdk-a", "platform-tools").string();
    const std::string sdkB = makeFolder(h / "sdk-b", "licenses").string();
    const std::string empty = makeFolder(h / "empty", "").string();
    const std::string notAFolder = makeFolder(h / "file-marker", "").string();
    // A marker name of the right spelling, but as a plain file, so this folder must not pass as an
    // SDK.
    std::ofstream(h / "file-marker" / "platforms") << "not a folder";
    fs::create_symlink(sdkB, h / "link-to-b");
    // The byte FF never occurs in UTF-8, so this path cannot be decoded. The matching case expects
    // U+FFFD, the bytes EF BF BD, in its place.
    const std::string undecodable = makeFolder(h / "sdk-\xFF", "build-tools").string();

    struct Case {
        const char* what;
        std::optional<std::string> androidHome, sdkRoot;
        std::vector<std::pair<std::string, std::string>> homeFolders;  // relative folder, marker
        std::optional<std::string> expected;
    };
    const std::string defaultSdk = (h / "Android" / "Sdk").string();
    const std::string macSdk = (h / "Library" / "Android" / "sdk").string();
    // nullopt leaves a variable unset, while "" sets it to nothing; both must lead on to the next
    // candidate. A found path comes back as it was written, with its trailing slash or its link
    // unresolved.
    const Case cases[] = {
        {"nothing anywhere", std::nullopt, std::nullopt, {}, std::nullopt},
        {"ANDROID_HOME wins", sdkA, sdkB, {{"Android/Sdk", "platforms"}}, sdkA},
        {"answered exactly as set", sdkA + "/", std::nullopt, {}, sdkA + "/"},
        {"links are followed", (h / "link-to-b").string(), std::nullopt, {}, (h / "link-to-b").string()},
        {"a folder without a marker is skipped", empty, sdkB, {}, sdkB},
        {"a marker must be a folder", notAFolder, std::nullopt, {}, std::nullopt},
        {"a missing folder is skipped", (h / "missing").string(), std::nullopt, {{"Android/Sdk", "licenses"}},
         defaultSdk},
        {"empty variables are skipped", "", "", {{"Android/Sdk", "cmdline-tools"}}, defaultSdk},
        {"the home default", std::nullopt, std::nullopt, {{"Android/Sdk", "build-tools"}}, defaultSdk},
        {"the second default when the first is no SDK", empty, std::nullopt,
         {{"Android/Sdk", ""}, {"Library/Android/sdk", "platform-tools"}}, macSdk},
        {"an undecodable value is answered with replacements", undecodable, std::nullopt, {},
         (h / "sdk-\xEF\xBF\xBD").string()},
    };
    for (const auto& c : cases) {
        // Both variables are set for each case, so values from the machine that runs the tests
        // cannot answer instead.
        ScopedEnv androidHome("ANDROID_HOME", c.androidHome);
        ScopedEnv sdkRoot("ANDROID_SDK_ROOT", c.sdkRoot);
        for (const auto& [folder, marker] : c.homeFolders) makeFolder(h / folder, marker);
        EXPECT_EQ(detect_android_sdk(), c.expected) << c.what;
        // A default folder left behind would answer for a later case: Android/Sdk with a marker
        // would win where the second default is expected.
        fs::remove_all(h / "Android");
        fs::remove_all(h / "Library");
    }
}

TEST(DetectAndroidSdk, WithoutAHomeFolderOnlyTheVariablesCount) {
    TempHome home;
    makeFolder(home.path() / "Android" / "Sdk", "platforms");
    const std::string sdk = makeFolder(home.path() / "sdk", "platforms").string();
    ScopedEnv sdkRoot("ANDROID_SDK_ROOT", std::nullopt);
    // An empty HOME must not make the defaults relative to the working folder.
    const auto oldWorkingFolder = fs::current_path();
    // The SDK made above now lies at Android/Sdk below the working folder, so a default built from
    // an empty home would be found and break the first expectation.
    fs::current_path(home.path());
    for (const auto& noHome : {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedEnv homeVar("HOME", noHome);
        {
            ScopedEnv androidHome("ANDROID_HOME", std::nullopt);
            EXPECT_EQ(detect_android_sdk(), std::nullopt);
        }
        // The same missing home, now with a variable: the search must still reach it.
        ScopedEnv androidHome("ANDROID_HOME", sdk);
        EXPECT_EQ(detect_android_sdk(), sdk);
    }
    // The working folder belongs to the whole process, so later tests would otherwise start inside
    // this temporary home.
    fs::current_path(oldWorkingFolder);
}

}  // namespace
}  // namespace lumra::host

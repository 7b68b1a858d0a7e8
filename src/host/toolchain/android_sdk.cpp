/*
 * Looks for an Android SDK through environment variables first, then through the platform's
 * default folders under the home folder. Each candidate passes the same folder test, and the first
 * match is returned as text.
 */
#include "host/toolchain/android_sdk.h"

#include <cstdlib>
#include <filesystem>

#include "common/utf8.h"
#include "host/files/projects_root.h"
#include "platform/android_sdk_folders.h"

namespace lumra::host {
namespace {

namespace fs = std::filesystem;

bool isAndroidSdk(const fs::path& folder) {
    std::error_code ec;
    // With an error_code, an unreadable folder gives false instead of throwing, so the search
    // moves on.
    if (!fs::is_directory(folder, ec)) return false;
    for (const char* marker : {"platform-tools", "platforms", "cmdline-tools", "build-tools", "licenses"}) {
        if (fs::is_directory(folder / marker, ec)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> detect_android_sdk() {
    for (const char* variable : {"ANDROID_HOME", "ANDROID_SDK_ROOT"}) {
        const char* value = std::getenv(variable);
        // A variable that names no SDK does not end the search.
        if (value && *value && isAndroidSdk(value)) return toUtf8Lossy(value);
    }
    const auto home = homeFolder();
    if (!home) return std::nullopt;
    for (const auto& location : platform::defaultAndroidSdkFolders()) {
        const auto candidate = *home / location;
        if (isAndroidSdk(candidate)) return toUtf8Lossy(candidate.string());
    }
    return std::nullopt;
}

}  // namespace lumra::host

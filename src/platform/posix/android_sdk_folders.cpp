#include "platform/android_sdk_folders.h"

namespace lumra::platform {

std::vector<std::filesystem::path> defaultAndroidSdkFolders() {
    // Android Studio's choice on Linux, then its choice on macOS.
    return {std::filesystem::path("Android") / "Sdk", std::filesystem::path("Library") / "Android" / "sdk"};
}

}  // namespace lumra::platform

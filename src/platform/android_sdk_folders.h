#pragma once

#include <filesystem>
#include <vector>

namespace lumra::platform {

// Where Android SDKs are placed by default, relative to the user's home
// folder, in the order they are searched: this system's own default first,
// then the defaults of the other desktop systems that share its layout.
std::vector<std::filesystem::path> defaultAndroidSdkFolders();

}  // namespace lumra::platform

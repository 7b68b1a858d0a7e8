#include "app/mobile/store_assets.h"

#include <system_error>

#include "common/utf8.h"
#include "platform/os_error.h"

namespace lumra::app {

std::string screenshotName(int n) { return "screenshot-" + std::to_string(n) + ".png"; }

std::string screenshotTemporaryName(int n) { return "screenshot-" + std::to_string(n) + ".tmp.png"; }

Result<std::filesystem::path> makeStoreAssetsFolder(const std::filesystem::path& folder) {
    const auto assets = folder / kStoreAssetsFolder;
    std::error_code error;
    std::filesystem::create_directories(assets, error);
    if (error) return fail("cannot create " + toUtf8Lossy(assets.string()) + ": " + platform::osError(error));
    // The agent works in the product folder too: a store-assets that it made
    // a link would send the pictures wherever the link points.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(assets, error)))
        return fail(toUtf8Lossy(assets.string()) + " is not a folder");
    auto real = std::filesystem::canonical(assets, error);
    if (error) return fail("cannot open " + toUtf8Lossy(assets.string()) + ": " + platform::osError(error));
    return real;
}

}  // namespace lumra::app

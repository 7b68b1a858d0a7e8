/*
 * Clears a product's generated store images by their fixed names, so other files in the folder
 * stay. One error code is reused and never read, which lets a failed removal pass on to the next
 * file.
 */
#include "app/product/changes/store_images.h"

#include <string>
#include <system_error>

#include "app/mobile/store_assets.h"

namespace lumra::app {

namespace fs = std::filesystem;

void removeStaleStoreImages(const fs::path& folder) {
    const fs::path assets = folder / kStoreAssetsFolder;
    std::error_code error;
    // symlink_status does not follow links, so a linked folder fails this test, as does a missing
    // one.
    if (!fs::is_directory(fs::symlink_status(assets, error))) return;
    const auto removeFile = [&](const std::string& name) {
        const fs::path path = assets / name;
        const auto status = fs::symlink_status(path, error);
        if (fs::is_regular_file(status) || fs::is_symlink(status)) fs::remove(path, error);
    };
    for (int number = 1; number <= kMaxStoreScreenshots; ++number) removeFile(screenshotName(number));
    removeFile(std::string(kStoreIconName));
    removeFile(std::string(kFeatureGraphicName));
}

}  // namespace lumra::app

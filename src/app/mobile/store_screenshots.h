#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "app/foundation/host_processes.h"
#include "app/mobile/browser_capture.h"

namespace lumra::app {

struct StoreScreenshots {
    int count = 0;
    // True when the pictures show different screens; false when the app has
    // one screen, taken at two heights.
    bool multiScreen = false;

    bool operator==(const StoreScreenshots&) const = default;
};

// Phone screenshots of the running preview at `previewUrl` into the product's
// store-assets/screenshot-<n>.png: the preview and up to four of the other
// screens it links to, each at 1080×1920; a single-screen app is taken at
// 1080×1920 and 1080×2160. Every picture is first taken into its temporary
// file, and the old screenshots are replaced only once all of them
// succeeded, so a run that fails part-way keeps the earlier set whole and
// leaves no temporary file. Without a browser nothing in store-assets/
// changes (NoTool).
std::variant<StoreScreenshots, CaptureError> captureStoreScreenshots(const HostProcesses& processes,
                                                                     const std::filesystem::path& folder,
                                                                     const std::string& previewUrl);

}  // namespace lumra::app

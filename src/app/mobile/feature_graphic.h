#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "app/foundation/host_processes.h"
#include "app/mobile/browser_capture.h"

namespace lumra::app {

// What the store's cover image shows, taken from the web manifest.
struct FeatureGraphicLook {
    std::string name;             // at most 40 characters, never empty
    std::string themeColor;       // a CSS hex colour
    std::string backgroundColor;  // a CSS hex colour

    bool operator==(const FeatureGraphicLook&) const = default;
};

// The name is `name`, else `short_name`, else "App", trimmed and cut to 40
// characters ("App" when that leaves nothing). Each colour is the manifest's
// own only when it is a hex colour (#rgb, #rgba, #rrggbb, #rrggbbaa), since
// it goes into the page's style as it stands; else the house colour.
FeatureGraphicLook featureGraphicLook(const std::optional<nlohmann::json>& manifest);

// The 1024×500 page of the cover image: the name in large white letters,
// escaped, on a diagonal gradient from the background to the theme colour.
std::string featureGraphicPage(const FeatureGraphicLook& look);

// Renders the page of the product's manifest with the browser into
// store-assets/feature-graphic.png at 1024×500. Without a browser nothing in
// store-assets/ changes (NoTool).
std::variant<std::monostate, CaptureError> renderFeatureGraphic(const HostProcesses& processes,
                                                                const std::filesystem::path& folder);

}  // namespace lumra::app

/*
 * Builds the store's cover image by having a headless browser take a picture of a generated page.
 * The web manifest is reduced to a name and two colours, these are written into a self-contained
 * HTML page, and the page reaches the browser inside a data URL, so no page file is written.
 * Values are checked or escaped before they enter the HTML: colours when the look is made, the
 * name when the page is made. Errors come back as a CaptureError, with a missing browser kept
 * apart from the rest.
 */
#include "app/mobile/feature_graphic.h"

#include "app/cloud/url_encoding.h"
#include "app/mobile/chrome_browser.h"
#include "app/mobile/store_assets.h"
#include "app/mobile/web_manifest.h"
#include "app/workspace/unicode_text.h"
#include "common/html_text.h"
#include "common/js_regex.h"

namespace lumra::app {
namespace {

constexpr std::size_t kNameLength = 40;
constexpr std::string_view kFallbackName = "App";
constexpr std::string_view kDefaultThemeColor = "#2347b8";
constexpr std::string_view kDefaultBackgroundColor = "#0b1220";
constexpr ScreenSize kFeatureGraphicSize{1024, 500};

// Falls back when there is no manifest, when the key yields no text, or when the text is not a hex
// colour from start to end: "#FFF" is kept as written, while "red" or "#12345" gives `fallback`.
// The anchors matter because the result is pasted into CSS without escaping.
std::string hexColorOr(const std::optional<nlohmann::json>& manifest, std::string_view key,
                       std::string_view fallback) {
    static const JsRegex hexColor =
        JsRegex::compile("^#(?:[0-9a-f]{3}|[0-9a-f]{4}|[0-9a-f]{6}|[0-9a-f]{8})$", "i").value();
    const auto color = manifest ? manifestText(*manifest, key) : std::nullopt;
    return color && hexColor.test(*color) ? *color : std::string(fallback);
}

}  // namespace

FeatureGraphicLook featureGraphicLook(const std::optional<nlohmann::json>& manifest) {
    std::optional<std::string> name;
    if (manifest) {
        name = manifestText(*manifest, "name");
        if (!name) name = manifestText(*manifest, "short_name");
    }
    // Trimming comes before the cut, so leading blanks use up none of the 40 places.
    auto shown = firstCodePoints(trimmed(name.value_or(std::string(kFallbackName))), kNameLength);
    // The fallback above covers only a missing name; a name made of blanks is present but trims to
    // nothing, and is caught here.
    if (shown.empty()) shown = kFallbackName;
    return {std::move(shown), hexColorOr(manifest, "theme_color", kDefaultThemeColor),
            hexColorOr(manifest, "background_color", kDefaultBackgroundColor)};
}

// The colours are inserted as they stand, so `look` should come from featureGraphicLook, which
// lets only hex colours through. The fixed 1024 by 500 box has to match kFeatureGraphicSize, or
// the picture would be cropped or show bare margins. With border-box the 64px side padding counts
// inside the width, which leaves 896px for the name.
std::string featureGraphicPage(const FeatureGraphicLook& look) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
           "html,body{margin:0;padding:0;}"
           ".cover{box-sizing:border-box;width:1024px;height:500px;display:flex;align-items:center;"
           "justify-content:center;padding:0 64px;background:linear-gradient(135deg," +
           look.backgroundColor + "," + look.themeColor +
           ");color:#fff;font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,\"Helvetica Neue\",Arial,"
           "\"Noto Sans\",sans-serif;font-size:72px;line-height:1.1;font-weight:800;letter-spacing:-0.02em;"
           "text-align:center;}"
           "</style></head><body><div class=\"cover\">" +
           htmlEscaped(look.name) + "</div></body></html>";
}

std::variant<std::monostate, CaptureError> renderFeatureGraphic(const HostProcesses& processes,
                                                                const std::filesystem::path& folder) {
    const auto page = featureGraphicPage(featureGraphicLook(readWebManifest(folder)));
    const auto browser = findChromeBrowser(processes);
    if (!browser) return CaptureError{CaptureErrorKind::NoTool, "no Chrome-family browser found"};
    const auto assets = makeStoreAssetsFolder(folder);
    if (!assets.ok()) return CaptureError{CaptureErrorKind::Failed, assets.error()};
    // The page must be percent-encoded: a bare "#" from a colour would start the URL's fragment
    // and cut the page off there.
    const auto taken =
        captureScreenshot(processes, *browser, folder, "data:text/html;charset=utf-8," + encodeUriComponent(page),
                          kFeatureGraphicSize, assets.value() / kFeatureGraphicName);
    if (!taken.ok()) return CaptureError{CaptureErrorKind::Failed, taken.error()};
    return std::monostate{};
}

}  // namespace lumra::app

/*
 * Takes the store's phone screenshots of the running preview and swaps them in as a set. The
 * preview's HTML, as it stands after its scripts ran, supplies the links that decide which screens
 * are captured. Pictures are first written under temporary names, and the final files are touched
 * only after each planned capture has succeeded. An early failure therefore leaves the previous
 * set in place.
 */
#include "app/mobile/store_screenshots.h"

#include <system_error>
#include <vector>

#include "app/mobile/chrome_browser.h"
#include "app/mobile/internal_links.h"
#include "app/mobile/store_assets.h"
#include "common/utf8.h"
#include "platform/os_error.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

// Both have the same width; the greater height makes the second picture of a single-screen app
// differ from the first.
constexpr ScreenSize kPhone{1080, 1920};
constexpr ScreenSize kTallPhone{1080, 2160};

struct Capture {
    std::string url;
    ScreenSize size;
};

// Goes through all possible numbers, not just those of the current plan, since an interrupted run
// may have left more. Removing a file that is not there is no error.
void removeTemporaries(const fs::path& assets) {
    std::error_code ignored;
    for (int n = 1; n <= kMaxStoreScreenshots; ++n) fs::remove(assets / screenshotTemporaryName(n), ignored);
}

// `multiScreen` tells whether a linked screen was added; two pictures of the preview alone leave
// it false.
struct CapturePlan {
    std::vector<Capture> captures;
    bool multiScreen = false;
};

// The preview and the first other screens it links to; the preview twice,
// at two heights, when it links to none.
CapturePlan planCaptures(const std::string& previewUrl, const std::string& html) {
    CapturePlan plan{{{previewUrl, kPhone}}};
    for (const auto& link : extractInternalLinks(html, previewUrl)) {
        // The preview already takes one place, so at most four links are added. Empty `html`, as
        // after a failed page dump, yields no links and leads to the two-height plan.
        if (static_cast<int>(plan.captures.size()) == kMaxStoreScreenshots) break;
        if (auto url = resolveUrl(previewUrl, link)) plan.captures.push_back({std::move(*url), kPhone});
    }
    // Must be worked out before the tall picture is added, or its second entry would look like
    // another screen.
    plan.multiScreen = plan.captures.size() > 1;
    if (!plan.multiScreen) plan.captures.push_back({previewUrl, kTallPhone});
    return plan;
}

// Swaps the new pictures in for the old set: every old screenshot goes, so a
// set of three never keeps a fourth from an earlier run.
Status replaceFinals(const fs::path& assets, int count) {
    std::error_code error;
    for (int n = 1; n <= kMaxStoreScreenshots; ++n) {
        // A number that has no file is not an error, so a first run and a shorter old set pass
        // through here as well.
        fs::remove(assets / screenshotName(n), error);
        if (error) return fail("cannot remove " + screenshotName(n) + ": " + platform::osError(error));
    }
    for (int n = 1; n <= count; ++n) {
        fs::rename(assets / screenshotTemporaryName(n), assets / screenshotName(n), error);
        if (error) return fail("cannot move " + screenshotTemporaryName(n) + ": " + platform::osError(error));
    }
    return success();
}

}  // namespace

std::variant<StoreScreenshots, CaptureError> captureStoreScreenshots(const HostProcesses& processes,
                                                                     const fs::path& folder,
                                                                     const std::string& previewUrl) {
    const auto browser = findChromeBrowser(processes);
    if (!browser) return CaptureError{CaptureErrorKind::NoTool, "no Chrome-family browser found"};
    const auto assets = makeStoreAssetsFolder(folder);
    if (!assets.ok()) return CaptureError{CaptureErrorKind::Failed, assets.error()};
    removeTemporaries(assets.value());

    const auto plan = planCaptures(previewUrl, dumpDom(processes, *browser, folder, previewUrl));
    const auto& captures = plan.captures;
    const int count = static_cast<int>(captures.size());
    for (int n = 1; n <= count; ++n) {
        // File names count from 1, the vector from 0.
        const auto& capture = captures[n - 1];
        const auto taken = captureScreenshot(processes, *browser, folder, capture.url, capture.size,
                                             assets.value() / screenshotTemporaryName(n));
        if (!taken.ok()) {
            // One failed capture gives up the whole set. Only temporaries have been written so
            // far, so the old screenshots stay.
            removeTemporaries(assets.value());
            return CaptureError{CaptureErrorKind::Failed, taken.error() + " " + capture.url};
        }
    }
    const auto replaced = replaceFinals(assets.value(), count);
    // Runs before the result is checked, so pictures left over from a failed swap are cleared too;
    // after a full swap there is nothing left to remove.
    removeTemporaries(assets.value());
    if (!replaced.ok()) return CaptureError{CaptureErrorKind::Failed, replaced.error()};
    return StoreScreenshots{count, plan.multiScreen};
}

}  // namespace lumra::app

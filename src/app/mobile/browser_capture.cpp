/*
 * Runs a headless browser on a page to get either a picture or its final markup. Both ways share
 * the base arguments, the page-time budget and the time limit, but they report failure
 * differently: a screenshot gives a reason, a markup dump just an empty string. The picture is
 * judged by the file left on disk, which is why an old one has to go first.
 */
#include "app/mobile/browser_capture.h"

#include <system_error>

#include "app/mobile/chrome_browser.h"
#include "common/utf8.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

// Lets the page's scripts and timers run for four seconds of page time
// before the picture or the markup is taken.
constexpr std::string_view kVirtualTimeBudget = "--virtual-time-budget=4000";

// Names only the file, not its folder, and makes that name valid UTF-8 for the message.
Error captureFailed(const fs::path& output, std::string_view reason) {
    return fail(std::string(kCaptureFailed) + ": " + std::string(reason) + " (" +
                toUtf8Lossy(output.filename().string()) + ")");
}

}  // namespace

Status captureScreenshot(const HostProcesses& processes, const std::string& browser, const fs::path& folder,
                         const std::string& url, ScreenSize size, const fs::path& output) {
    std::error_code ignored;
    fs::remove(output, ignored);
    // The removal's own error is ignored because this test decides. symlink_status looks at the
    // link itself, so a dangling link left in place is noticed too.
    if (fs::exists(fs::symlink_status(output, ignored))) return captureFailed(output, "old picture not removed");

    auto args = headlessBrowserArgs();
    args.insert(args.end(), {"--hide-scrollbars",
                             "--window-size=" + std::to_string(size.width) + "," + std::to_string(size.height),
                             std::string(kVirtualTimeBudget), "--screenshot=" + output.string(), url});
    const auto run = processes.run(
        {.program = browser, .args = std::move(args), .cwd = folder.string(), .timeLimit = kBrowserTimeLimit});
    // This comes before the size check, since a partly written picture would pass as one that is
    // not empty.
    if (run.ok() && run.value().timedOut) {
        // A browser ended part-way may have left a half-written picture.
        fs::remove(output, ignored);
        return captureFailed(output, "browser ran out of time");
    }
    std::error_code error;
    // A browser that did not start, or ended without a picture, shows up here: the old file is
    // gone, so a missing one means this run wrote nothing.
    const auto bytes = fs::file_size(output, error);
    if (error) return captureFailed(output, "no picture written");
    if (bytes == 0) return captureFailed(output, "empty picture");
    return success();
}

std::string dumpDom(const HostProcesses& processes, const std::string& browser, const fs::path& folder,
                    const std::string& url) {
    auto args = headlessBrowserArgs();
    args.insert(args.end(), {std::string(kVirtualTimeBudget), "--dump-dom", url});
    const auto run = processes.run(
        {.program = browser, .args = std::move(args), .cwd = folder.string(), .timeLimit = kBrowserTimeLimit});
    // Markup from a run that was cut short is dropped, as it may be incomplete. Callers cannot
    // tell a failure from a page that printed nothing.
    if (!run.ok() || run.value().timedOut) return {};
    return run.value().stdoutText;
}

}  // namespace lumra::app

#include "app/mobile/chrome_browser.h"

#include <array>
#include <mutex>
#include <string_view>

#include "platform/current_user.h"

namespace lumra::app {
namespace {

// The macOS bundles and Windows install folders a browser may also live in
// have no meaning here; the program names are looked up on the search path.
constexpr std::array<std::string_view, 6> kCandidates{
    "google-chrome", "google-chrome-stable", "chromium", "chromium-browser", "chrome", "msedge",
};

std::mutex browserMutex;
std::optional<std::optional<std::string>> keptBrowser;

std::optional<std::string> lookForBrowser(const HostProcesses& processes) {
    for (const auto candidate : kCandidates) {
        const auto output = processes.run(
            {.program = std::string(candidate), .args = {"--version"}, .timeLimit = kBrowserTimeLimit});
        if (output.ok() && output.value().code == 0 && !output.value().timedOut) return std::string(candidate);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> findChromeBrowser(const HostProcesses& processes) {
    {
        std::lock_guard lock(browserMutex);
        if (keptBrowser) return *keptBrowser;
    }
    // Looked up without the lock held; two first callers at once may both
    // look, and the first answer kept is the one every later call gets.
    auto found = lookForBrowser(processes);
    std::lock_guard lock(browserMutex);
    if (!keptBrowser) keptBrowser = std::move(found);
    return *keptBrowser;
}

void resetChromeBrowserForTests() {
    std::lock_guard lock(browserMutex);
    keptBrowser.reset();
}

std::vector<std::string> headlessBrowserArgs() {
    std::vector<std::string> args{"--headless=new", "--disable-gpu"};
    if (platform::runningAsRoot()) args.emplace_back("--no-sandbox");
    return args;
}

}  // namespace lumra::app

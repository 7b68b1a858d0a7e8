#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/host_processes.h"

namespace lumra::app {

// How long one headless browser run may take. Far more than a page load, a
// capture or `--version` need, so only a browser that hangs reaches it.
inline constexpr std::chrono::seconds kBrowserTimeLimit{90};

// The Chrome-family browser for screenshots and PDF export: the first of
// "google-chrome", "google-chrome-stable", "chromium", "chromium-browser",
// "chrome" and "msedge" on the search path whose `--version` exits with 0.
// The answer, none included, is kept for the rest of the run.
std::optional<std::string> findChromeBrowser(const HostProcesses& processes);

// Forgets the kept answer so the next call looks again (tests only).
void resetChromeBrowserForTests();

// The switches every headless run starts with. The browser refuses to start
// as root with its sandbox on, so the sandbox is switched off only then; for
// a normal user it stays on, since the preview may load outside pages.
std::vector<std::string> headlessBrowserArgs();

}  // namespace lumra::app

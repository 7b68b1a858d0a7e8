#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace lumra::app {

// What the preview needs from the host besides its process commands: the
// local edit server, the edit proxy script found at start-up and the system
// browser. A missing function counts as an answer of none.
struct PreviewHost {
    // Registers an edit panel for the product folder and answers its
    // identity, or none when that failed.
    std::function<std::optional<std::string>(const std::string& projectDir)> openEditPanel;
    // The edit server's port, or none while it does not run.
    std::function<std::optional<int>()> editPort;
    // The edit proxy script, or none when start-up did not find it.
    std::function<std::optional<std::string>()> proxyScriptPath;
    // Opens an http or https address in the default browser.
    std::function<Status(const std::string& url)> openInBrowser;
    // Hands the edit server the desktop's status for its waiting note `id`;
    // false when that note no longer waits.
    std::function<bool(const std::string& id, const std::string& status)> acknowledgeNote;
};

}  // namespace lumra::app

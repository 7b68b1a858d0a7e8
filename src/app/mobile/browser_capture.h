#pragma once

#include <filesystem>
#include <string>

#include "app/foundation/host_processes.h"
#include "common/result.h"

namespace lumra::app {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Why store pictures could not be made. NoTool is the missing browser (no
// Chrome-family program on this computer), shown to the user apart from
// every other failure.
enum class CaptureErrorKind { NoTool, Failed };

struct CaptureError {
    CaptureErrorKind kind = CaptureErrorKind::Failed;
    std::string detail;  // for the log: what failed, and where
};

// The message of every failed capture; the error's text starts with it.
inline constexpr std::string_view kCaptureFailed = "capture-failed";

// One picture of `url` at `size`, taken by `browser` running headless in
// `folder`, written to `output`. The old `output` is removed first and must
// be gone, so a picture from an earlier run is never taken for this one.
// Fails with "capture-failed" and the reason when the browser ran out of
// time, or left no file or an empty one; its exit code does not count.
Status captureScreenshot(const HostProcesses& processes, const std::string& browser,
                         const std::filesystem::path& folder, const std::string& url, ScreenSize size,
                         const std::filesystem::path& output);

// The page at `url` as the browser has it after its scripts ran (headless in
// `folder`); empty when the run failed in any way.
std::string dumpDom(const HostProcesses& processes, const std::string& browser, const std::filesystem::path& folder,
                    const std::string& url);

}  // namespace lumra::app

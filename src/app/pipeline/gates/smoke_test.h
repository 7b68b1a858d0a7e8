#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "app/foundation/host_processes.h"
#include "app/workspace/product_checks.h"
#include "common/clock.h"

namespace lumra::app {

// The two npm commands of the smoke test.
enum class SmokeStep { Build, Test };

// The outcome of building and testing a product with npm.
struct SmokeResult {
    TestStatus status = TestStatus::Skipped;
    // Only for a failure: the last kSmokeDetailLines output lines of the
    // failing command (and a last line saying so when it ran out of time).
    std::string detail;
    std::optional<SmokeStep> kind;  // only for a failure: which command failed
    // npm itself could not be started: nothing was checked, and the fault is
    // a missing tool on this computer, not the product.
    bool toolMissing = false;
    bool operator==(const SmokeResult&) const = default;
};

// Output lines kept of each npm command (both streams together).
inline constexpr std::size_t kSmokeTailLines = 40;
// Output lines a failure reports.
inline constexpr std::size_t kSmokeDetailLines = 15;

// A product build or test suite that hangs (a dev server started by mistake,
// a watcher, a test waiting for input) must not hold the gate forever; these
// are far above what a healthy product needs.
inline constexpr std::chrono::milliseconds kBuildTimeLimit = std::chrono::minutes(10);
inline constexpr std::chrono::milliseconds kTestTimeLimit = std::chrono::minutes(10);

struct SmokeTimeLimits {
    std::chrono::milliseconds build = kBuildTimeLimit;
    std::chrono::milliseconds test = kTestTimeLimit;
};

// Runs "npm run build" in the product folder, then "npm test" with CI=true
// (so test runners do not wait in watch mode), through the host's streamed
// command and without the agent's environment. A product without a build
// script is "skipped"; one without a test script passes. A command that runs
// past its time limit, or that `stop` ends, has its process tree ended by the
// host and counts as failed. Time limits read `clock`.
SmokeResult runSmokeTest(const HostProcesses& processes, const std::filesystem::path& folder,
                         std::stop_token stop = {}, const SmokeTimeLimits& limits = {},
                         const Clock& clock = steadyClock());

}  // namespace lumra::app

/*
 * Reads test settings from the environment in builds with LUMRA_TEST_CLOUD_OVERRIDE, and gives
 * nullopt in all others because the reading code is compiled out. The caller keeps its own default
 * on nullopt.
 */
#include "host/startup/test_overrides.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace lumra::host {

std::optional<std::vector<std::string>> pickedFilesOverride() {
#ifdef LUMRA_TEST_CLOUD_OVERRIDE
    if (const char* overridden = std::getenv("LUMRA_TEST_PICKED_FILES")) {
        std::vector<std::string> paths;
        std::istringstream lines{std::string(overridden)};
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) paths.push_back(line);
        // May be an empty list, which differs from nullopt: the variable was set but named no
        // file.
        return paths;
    }
#endif
    return std::nullopt;
}

namespace {

// A whole number of milliseconds from the environment variable `name`, in a
// build for the test suites.
std::optional<std::chrono::milliseconds> millisecondsFrom([[maybe_unused]] const char* name) {
#ifdef LUMRA_TEST_CLOUD_OVERRIDE
    if (const char* overridden = std::getenv(name)) {
        long long milliseconds = 0;
        const char* end = overridden + std::strlen(overridden);
        const auto [at, error] = std::from_chars(overridden, end, milliseconds);
        // The whole text must be used up: 250 is accepted, while 250ms, -1, an empty text or a
        // number too large for long long fall through to nullopt.
        if (error == std::errc() && at == end && milliseconds >= 0) return std::chrono::milliseconds(milliseconds);
    }
#endif
    return std::nullopt;
}

}  // namespace

std::optional<std::chrono::milliseconds> healFirstCheckOverride() {
    return millisecondsFrom("LUMRA_TEST_HEAL_FIRST_CHECK_MS");
}

std::optional<std::chrono::milliseconds> domainPollOverride() { return millisecondsFrom("LUMRA_TEST_DOMAIN_POLL_MS"); }

}  // namespace lumra::host

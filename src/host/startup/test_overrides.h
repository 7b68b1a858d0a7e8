#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lumra::host {

// The files the native open dialog answers without being shown: in a build
// for the test suites (LUMRA_TEST_CLOUD_OVERRIDE), LUMRA_TEST_PICKED_FILES
// from the environment when it is set, one path per line (an empty value is
// a cancelled dialog); none otherwise, and always in a product build.
std::optional<std::vector<std::string>> pickedFilesOverride();

// When the automatic check for live errors first runs: in a build for the
// test suites, LUMRA_TEST_HEAL_FIRST_CHECK_MS from the environment when it is
// a whole number of milliseconds; none otherwise, and always in a product
// build.
std::optional<std::chrono::milliseconds> healFirstCheckOverride();

// How often a domain awaiting its records is read again: in a build for the
// test suites, LUMRA_TEST_DOMAIN_POLL_MS from the environment when it is a
// whole number of milliseconds; none otherwise, and always in a product
// build.
std::optional<std::chrono::milliseconds> domainPollOverride();

}  // namespace lumra::host

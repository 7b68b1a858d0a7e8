#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lumra::app {

// The readable part of a product folder's name: the idea lower-cased, with
// accents taken off and everything but a–z, 0–9 and hyphens dropped, at most
// 40 characters; "proje" when nothing is left.
std::string folderStem(std::string_view idea);

// "-" and the last four base-36 digits of `millis`.
std::string folderSuffix(std::int64_t millis);

// Creates a new, empty product folder for `idea` directly under `root`
// (creating `root` when missing) and answers its absolute path. The folder
// never existed before: should the name for `millis` be taken (the suffix
// repeats about every 28 minutes), the next millisecond's name is tried.
// Fails with the file system's text.
Result<std::filesystem::path> createProjectFolder(const std::filesystem::path& root, std::string_view idea,
                                                  std::int64_t millis);

// The same under the user's products root, named after the current time.
Result<std::filesystem::path> createProjectFolder(std::string_view idea);

}  // namespace lumra::app

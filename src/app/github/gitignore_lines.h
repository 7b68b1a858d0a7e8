#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lumra::app {

// What a product's repository never takes in: installed packages and build
// output, local settings and environment files, Lumra's own exports and
// notes, signing keys and their passwords, and the mobile builds' output.
inline constexpr std::array<std::string_view, 23> kGitignoreLines{
    "node_modules", "dist", "*.local", ".env", ".env.*", "*-kaynak.zip", "lumra-veri-*.json",
    ".DS_Store", ".lumra/", "lumra-signing/", "keystore.json", "key.properties",
    "*.jks", "*.keystore", "*.p12", "*.pfx",
    "android/app/build/", "android/.gradle/", "android/local.properties",
    "*.ipa", "ios/App/build/", "ios/App/Pods/", "ios/DerivedData/",
};

// `current` (a .gitignore's text) with every line of kGitignoreLines that it
// lacks (lines compared trimmed) appended one per line, after a newline when
// it does not end with one, ending with a newline; none when nothing lacks.
std::optional<std::string> gitignoreWithLines(std::string_view current);

// Makes the .gitignore in `folder` list every line of kGitignoreLines; a file
// that already does is left untouched, byte for byte.
Status ensureGitignore(const std::filesystem::path& folder);

}  // namespace lumra::app

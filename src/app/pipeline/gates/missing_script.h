#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumra::app {

// Whether "npm run <script>" (or "npm test") failed because the product has
// no such script at all. npm says so with "Missing script: "<name>"" (older
// versions: "missing script: <name>"; some runners: "no such script:"), but
// a script that itself calls a missing sub-script prints the same line for
// that other name, or for a package in a sub-folder. So the answer is yes
// only when the output names `script` itself as missing and the product's
// "package.json" really has no text under scripts.<script>.
bool isMissingScript(const std::deque<std::string>& outputTail, std::string_view script,
                     const std::filesystem::path& folder);

// The part of the decision that reads the output: some line names `script`
// as the missing one (case-insensitive, quoted or not).
bool outputNamesMissingScript(const std::deque<std::string>& outputTail, std::string_view script);

}  // namespace lumra::app

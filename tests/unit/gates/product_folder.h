#pragma once

#include <filesystem>
#include <string>

namespace lumra::test {

// Writes `content` to `folder`/`relative`, creating the folders on the way.
void writeProductFile(const std::filesystem::path& folder, const std::string& relative, const std::string& content);

// A package.json with the given "scripts" members (JSON text without the
// braces, for example R"("build": "node build.js")").
std::string packageJson(const std::string& scripts);

}  // namespace lumra::test

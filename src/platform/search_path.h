#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumra::platform {

// Separator between the folders of a PATH value.
extern const char kSearchPathSeparator;

// The non-empty folders of a PATH value, in order. (An empty entry would mean
// "the current folder", which never serves to find a program here.)
std::vector<std::string> splitSearchPath(const std::string& value);

// True for an existing regular file that this user may execute.
bool isExecutableFile(const std::string& path);

// The first executable file called `name` in the folders of the PATH value
// `searchPath`, or none.
std::optional<std::string> findOnSearchPath(const std::string& name, const std::string& searchPath);

}  // namespace lumra::platform

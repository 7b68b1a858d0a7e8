#pragma once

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

}  // namespace lumra::platform

#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The repository name suggested for the product in `productFolder`: its last
// path segment in lower case, every run of characters other than a-z, 0-9,
// ".", "_" and "-" turned into one "-", "-" trimmed from both ends, at most
// 90 characters; "lumra-app" when nothing is left.
std::string defaultRepositoryName(std::string_view productFolder);

// Whether GitHub accepts `name` as a repository name: 1 to 100 of A-Z, a-z,
// 0-9, ".", "_" and "-", and neither "." nor "..". Only such a name may
// become part of an address.
bool isRepositoryName(std::string_view name);

// Whether `login` is a GitHub account name: 1 to 39 of A-Z, a-z, 0-9 and "-",
// not starting or ending with "-".
bool isGitHubLogin(std::string_view login);

}  // namespace lumra::app

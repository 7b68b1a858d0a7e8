/*
 * Derives a repository name from a product folder and checks repository and account names. The
 * checks look at ASCII characters and lengths alone; nothing here asks GitHub whether a name
 * exists or is free.
 */
#include "app/github/github_names.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace lumra::app {
namespace {

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isNameCharacter(char c) { return isAsciiAlnum(c) || c == '.' || c == '_' || c == '-'; }

}  // namespace

std::string defaultRepositoryName(std::string_view productFolder) {
    const auto slash = productFolder.rfind('/');
    const std::string folder = asciiLower(slash == std::string_view::npos ? productFolder
                                                                          : productFolder.substr(slash + 1));
    std::string name;
    for (const char c : folder) {
        // A dash is added only when the name does not already end in one: "My  App!" grows to
        // "my-app-" and is trimmed to "my-app" below. Dashes present in the folder name are all
        // kept.
        if (isNameCharacter(c)) name += c;
        else if (!name.ends_with('-')) name += '-';
    }
    const auto first = name.find_first_not_of('-');
    // Reached for a folder of symbols only, and for a path ending in "/", whose last segment is
    // empty.
    if (first == std::string::npos) return "lumra-app";
    name = name.substr(first, name.find_last_not_of('-') - first + 1);
    name.resize(std::min<std::size_t>(name.size(), 90));
    return name;
}

bool isRepositoryName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
    for (const char c : name)
        if (!isNameCharacter(c)) return false;
    return true;
}

bool isGitHubLogin(std::string_view login) {
    if (login.empty() || login.size() > 39 || login.front() == '-' || login.back() == '-') return false;
    for (const char c : login)
        if (!isAsciiAlnum(c) && c != '-') return false;
    return true;
}

}  // namespace lumra::app

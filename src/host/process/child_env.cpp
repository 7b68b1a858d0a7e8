/*
 * Picks the environment variables a child may receive, using one list of allowed names for the
 * view's entries and another for the app layer's git entries. Both filters first drop entries that
 * cannot be set faithfully, and both return the rest in the map's name order.
 */
#include "host/process/child_env.h"

#include <string_view>

namespace lumra::host {
namespace {

// A "=" in a name or a NUL anywhere would change which variable is set.
bool settable(const std::string& name, const std::string& value) {
    return name.find('=') == std::string::npos && name.find('\0') == std::string::npos &&
           value.find('\0') == std::string::npos;
}

bool numberedGitConfig(std::string_view name) {
    for (const std::string_view prefix : {"GIT_CONFIG_KEY_", "GIT_CONFIG_VALUE_"}) {
        // A prefix with nothing after it does not count as numbered.
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        const auto digits = name.substr(prefix.size());
        // "GIT_CONFIG_KEY_12" leaves "12" and passes; "GIT_CONFIG_KEY_1a" leaves "1a" and is
        // refused.
        return digits.find_first_not_of("0123456789") == std::string_view::npos;
    }
    return false;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> filter_child_env(const std::map<std::string, std::string>& env) {
    std::vector<std::pair<std::string, std::string>> allowed;
    for (const auto& [name, value] : env) {
        if (!settable(name, value)) continue;
        // The prefix is itself ten characters long, so the bare name "ANTHROPIC_" passes too.
        const bool anthropic = name.size() >= 10 && name.starts_with("ANTHROPIC_");
        if (anthropic || name == "LUMRA_EDIT_PORT" || name == "CI") allowed.emplace_back(name, value);
    }
    return allowed;
}

std::vector<std::pair<std::string, std::string>> filter_git_env(const std::map<std::string, std::string>& env) {
    std::vector<std::pair<std::string, std::string>> allowed;
    for (const auto& [name, value] : env) {
        if (!settable(name, value)) continue;
        if (name == "GIT_CONFIG_COUNT" || name == "GIT_TERMINAL_PROMPT" || name == "GIT_ASKPASS" ||
            numberedGitConfig(name))
            allowed.emplace_back(name, value);
    }
    return allowed;
}

}  // namespace lumra::host

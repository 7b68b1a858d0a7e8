#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lumra::host {

// The entries of the view's `env` object that a child may receive on top of
// the inherited environment: names beginning with "ANTHROPIC_" (at least ten
// characters), LUMRA_EDIT_PORT and CI. Everything else is dropped silently.
std::vector<std::pair<std::string, std::string>> filter_child_env(const std::map<std::string, std::string>& env);

// The entries of the app layer's git environment that a child may receive:
// GIT_CONFIG_COUNT, GIT_CONFIG_KEY_<n>, GIT_CONFIG_VALUE_<n> (n in digits),
// GIT_TERMINAL_PROMPT and GIT_ASKPASS. Everything else is dropped silently.
std::vector<std::pair<std::string, std::string>> filter_git_env(const std::map<std::string, std::string>& env);

}  // namespace lumra::host

#include "host/process/child_env.h"

namespace lumra::host {

std::vector<std::pair<std::string, std::string>> filter_child_env(const std::map<std::string, std::string>& env) {
    std::vector<std::pair<std::string, std::string>> allowed;
    for (const auto& [name, value] : env) {
        // A "=" in a name or a NUL anywhere would change which variable is set.
        if (name.find('=') != std::string::npos || name.find('\0') != std::string::npos ||
            value.find('\0') != std::string::npos)
            continue;
        const bool anthropic = name.size() >= 10 && name.starts_with("ANTHROPIC_");
        if (anthropic || name == "LUMRA_EDIT_PORT" || name == "CI") allowed.emplace_back(name, value);
    }
    return allowed;
}

}  // namespace lumra::host

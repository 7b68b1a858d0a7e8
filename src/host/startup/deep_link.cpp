/*
 * Scans the arguments in order for a link, comparing case-sensitively.
 */
#include "host/startup/deep_link.h"

namespace lumra::host {

std::optional<std::string> firstDeepLink(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg.size() >= 8 && arg.starts_with("lumra://")) return arg;
    }
    return std::nullopt;
}

}  // namespace lumra::host

#include "app/cloud/http_message.h"

#include <algorithm>
#include <cctype>

namespace lumra::app {

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    const auto sameName = [name](const auto& header) {
        return std::ranges::equal(header.first, name, [](unsigned char a, unsigned char b) {
            return std::tolower(a) == std::tolower(b);
        });
    };
    const auto found = std::ranges::find_if(headers, sameName);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

}  // namespace lumra::app

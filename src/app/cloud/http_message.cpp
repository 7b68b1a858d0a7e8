/*
 * Finds a header's value by name, ignoring ASCII case.
 */
#include "app/cloud/http_message.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace lumra::app {

std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name) {
    const auto sameName = [name](const auto& header) { return equalsIgnoringAsciiCase(header.first, name); };
    // With duplicate names the first in list order wins; an empty value is still returned.
    const auto found = std::ranges::find_if(headers, sameName);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

}  // namespace lumra::app

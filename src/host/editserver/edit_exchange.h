#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lumra::host {

// One HTTP request to the edit server, as it came off the wire: `target` is
// the request target with its query, `body` at most kMaxEditBodyBytes long.
struct EditRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct EditResponse {
    int status = 500;
    std::string contentType;
    std::string body;
};

// How much of a request body the edit server reads; the rest is discarded.
inline constexpr std::size_t kMaxEditBodyBytes = 65536;

}  // namespace lumra::host

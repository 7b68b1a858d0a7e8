#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lumra::app {

// Header names and values in the order they are sent or were received.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header called `name` (compared without regard to
// case), or none.
std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

// Every request has a bound: a peer that stops answering never holds a
// caller for longer than this unless the caller asks for another bound.
inline constexpr std::chrono::milliseconds kDefaultRequestTimeout{30000};

struct HttpRequest {
    std::string method = "GET";
    std::string url{};
    HttpHeaders headers{};
    // Sent when not empty; callers that send JSON also set its content type.
    std::string body{};
    std::chrono::milliseconds timeout = kDefaultRequestTimeout;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    // Names in lower case.
    HttpHeaders headers;

    bool successful() const { return status >= 200 && status < 300; }
};

// Why a request got no answer at all.
enum class TransportFailure {
    TimedOut,           // the time bound passed before the answer was complete
    ConnectionRefused,  // nothing listens at the address
    NameNotResolved,    // the host name has no address
    Other,              // TLS, protocol, reset connection, answer too large, ...
};

struct TransportError {
    TransportFailure failure = TransportFailure::Other;
    // Names the request (method, address without its query) and the cause;
    // never a header value.
    std::string message;
};

// The answer of the server, whatever its status, or why there was none.
using HttpResult = std::variant<HttpResponse, TransportError>;

}  // namespace lumra::app

#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace lumra::app {

// Where the cloud service lives. The program is built with one base address;
// tests hand in the address of a loopback stand-in instead.
class CloudService {
public:
    // Accepts an https origin, or plain http on the loopback interface only
    // (127.0.0.1, [::1], localhost), so that the account token never travels
    // unencrypted to another machine. A trailing slash is dropped.
    static Result<CloudService> create(std::string_view baseUrl);

    const std::string& baseUrl() const { return baseUrl_; }
    // The host name of the base address ("api.example.com", "127.0.0.1").
    std::string host() const;
    // The full address of `path`, which begins with "/".
    std::string url(std::string_view path) const;

private:
    explicit CloudService(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}
    std::string baseUrl_;
};

}  // namespace lumra::app

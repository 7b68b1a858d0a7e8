/*
 * Checks a base address once, in create(), and from then on forms full addresses by plain
 * concatenation. The constructor is private, so outside code gets its first instance through
 * create(), with the trailing slashes already removed.
 */
#include "app/cloud/cloud_service.h"

#include "app/cloud/url_encoding.h"

#include <array>

namespace lumra::app {
namespace {

bool isLoopbackHost(std::string_view hostAndPort) {
    constexpr std::array<std::string_view, 3> kLoopbackHosts{"127.0.0.1", "[::1]", "localhost"};
    for (const auto host : kLoopbackHosts) {
        if (hostAndPort == host) return true;
        // The colon keeps "localhost.other" from passing as "localhost". The index is in range: an
        // equal text has already returned, so a text with this prefix is longer.
        if (hostAndPort.starts_with(host) && hostAndPort[host.size()] == ':') return true;
    }
    return false;
}

}  // namespace

Result<CloudService> CloudService::create(std::string_view baseUrl) {
    while (baseUrl.ends_with('/')) baseUrl.remove_suffix(1);
    const auto problem = [baseUrl](std::string_view why) {
        return fail("the cloud service address \"" + std::string(baseUrl) + "\" " + std::string(why));
    };
    constexpr std::string_view kHttps = "https://";
    constexpr std::string_view kHttp = "http://";
    std::string_view host;
    if (baseUrl.starts_with(kHttps)) host = baseUrl.substr(kHttps.size());
    else if (baseUrl.starts_with(kHttp)) host = baseUrl.substr(kHttp.size());
    else return problem("must begin with https://");
    if (host.empty()) return problem("names no host");
    // Must run before the loopback check: "localhost:80@other" would pass that check although its
    // host is "other".
    if (host.find_first_of("/?#@ ") != std::string_view::npos) return problem("must be an origin without path, query or user");
    if (baseUrl.starts_with(kHttp) && !isLoopbackHost(host)) return problem("must use https:// unless it is on this computer");
    return CloudService(std::string(baseUrl));
}

std::string CloudService::url(std::string_view path) const { return baseUrl_ + std::string(path); }

std::string CloudService::host() const { return hostOfUrl(baseUrl_); }

}  // namespace lumra::app

/*
 * Picks the embedded file for a request path, names its MIME type and puts a content security
 * policy into HTML. Nothing is kept between calls: the file check comes in as a callback, and the
 * policy's remote origins come from the app configuration.
 */
#include "host/startup/web_assets.h"

#include <array>
#include <utility>

#include "host/startup/app_config.h"

namespace lumra::host {
namespace {

// "scheme://host[:port]" of a base address, or the text itself when it has no path.
std::string originOf(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

}  // namespace

std::string lookupAsset(const std::string& path, const std::function<bool(const std::string&)>& exists) {
    std::string name = path;
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    if (name.empty()) name = "index.html";
    // For "/settings" this tries "settings", "settings.html" and "settings/index.html"; the first
    // hit wins.
    for (const auto& candidate : {name, name + ".html", name + "/index.html"}) {
        if (exists(candidate)) return candidate;
    }
    return "index.html";
}

std::string contentSecurityPolicy() {
    // Origins only: a policy source with a path would restrict connections to that path.
    const std::string connect = std::string("'self' ") + originOf(config::kCloudBaseUrl) + " " +
                                originOf(config::kMakerWebOrigin) +
                                " http://localhost:* ws://localhost:* http://127.0.0.1:* ws://127.0.0.1:*";
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob:; font-src 'self' data:; connect-src " +
           connect + "; object-src 'none'; base-uri 'self'; frame-src 'none'";
}

std::string withContentSecurityPolicy(const std::string& html) {
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + contentSecurityPolicy() + "\">";
    const auto head = html.find("<head>");
    if (head == std::string::npos) return meta + html;
    std::string out = html;
    // 6 is the length of "<head>". A policy in a meta element governs only what follows it, so it
    // goes first.
    out.insert(head + 6, meta);
    return out;
}

std::string mimeTypeFor(const std::string& fileName) {
    static const std::array<std::pair<const char*, const char*>, 10> types = {{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ico", "image/x-icon"},
        {".map", "application/json"},
    }};
    // The whole ending must match, case included, so ".js" does not catch ".json" and the table's
    // order does not matter.
    for (const auto& [ending, type] : types) {
        if (fileName.ends_with(ending)) return type;
    }
    return "application/octet-stream";
}

}  // namespace lumra::host

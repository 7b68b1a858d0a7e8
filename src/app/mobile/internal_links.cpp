/*
 * Finds the links in a page's HTML that lead to other screens of the same app, and resolves
 * references against a base URL. Tags are picked out with regular expressions, while URL parsing
 * and resolving are left to libcurl's URL handles. Each link is resolved against the base, split
 * into parts, filtered by origin and path, and then reduced to a key without the origin. Such a
 * key can be given back to resolveUrl with the same base to get a full URL again.
 */
#include "app/mobile/internal_links.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

#include "common/ascii_case.h"
#include "common/js_regex.h"

namespace lumra::app {
namespace {

// Lets unique_ptr release the libcurl handle, so the early returns below leak nothing.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Paths ending in one of these name a file, not a screen of the app.
constexpr std::array<std::string_view, 38> kFileExtensions{
    "pdf", "zip", "tar", "gz",   "rar", "csv", "xls",  "xlsx",  "doc", "docx", "ppt", "pptx", "json",
    "xml", "png", "jpg", "jpeg", "gif", "svg", "webp", "ico",   "bmp", "mp4",  "webm", "mov", "mp3",
    "wav", "ogg", "txt", "woff", "woff2", "ttf", "eot", "apk", "aab", "dmg",  "exe", "deb",
};

// What a browser's URL object offers for one parsed URL.
struct UrlParts {
    // partsOf fills these by position, so the order here and there must stay the same.
    std::string scheme, host, port, path, query, fragment;

    // The port is filled in even when the URL leaves it out, so an https URL without a port has
    // the same origin as one with port 443.
    std::string origin() const { return scheme + "://" + host + ":" + port; }
};

// Gives null when the handle cannot be made or the text does not parse. The base is duplicated
// first, so it stays unchanged and can serve for many links.
UrlHandle parse(std::string_view url, CURLU* base = nullptr) {
    UrlHandle handle(base ? curl_url_dup(base) : curl_url());
    if (!handle) return nullptr;
    // With a base already set, a relative reference is resolved against it.
    const std::string text(url);
    // libcurl needs the terminating null that a string_view does not promise, hence the copy in
    // `text`.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_URLENCODE) != CURLUE_OK) return nullptr;
    return handle;
}

// A part that the URL lacks and a part that cannot be read both come back as an empty string.
// libcurl hands over ownership of `value`, so it is copied and then released with curl_free.
std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value) return {};
    std::string text(value);
    curl_free(value);
    return text;
}

UrlParts partsOf(CURLU* url) {
    return {part(url, CURLUPART_SCHEME), part(url, CURLUPART_HOST), part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT),
            part(url, CURLUPART_PATH),   part(url, CURLUPART_QUERY), part(url, CURLUPART_FRAGMENT)};
}

// Looks only at what follows the last "." of the last path segment, in lower case.
// "/files/report.PDF" gives "pdf" and is a file; "/docs/v1.2" gives "2", which is not listed, so
// it stays a screen; "/v1.2/users" has no dot in its last segment.
bool namesFile(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const auto extension = asciiLower(name.substr(dot + 1));
    return std::ranges::find(kFileExtensions, extension) != kFileExtensions.end();
}

// Compares a whole segment, so "/api-docs" is still a screen.
bool isApiRoute(std::string_view path) { return path == "/api" || path.starts_with("/api/"); }

}  // namespace

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
    const auto parsedBase = parse(base);
    if (!parsedBase) return std::nullopt;
    const auto resolved = parse(reference, parsedBase.get());
    if (!resolved) return std::nullopt;
    return part(resolved.get(), CURLUPART_URL);
}

std::vector<std::string> extractInternalLinks(std::string_view html, std::string_view baseUrl) {
    // Quoted attribute values are matched as units, so a ">" inside quotes does not end the tag.
    // The required blank after "a" keeps out tags such as "<abbr>".
    static const JsRegex anchor = JsRegex::compile(R"(<a\s+((?:"[^"]*"|'[^']*'|[^>"'])*)>)", "i").value();
    static const JsRegex href = JsRegex::compile(R"(\bhref\s*=\s*["']([^"']+)["'])", "i").value();

    const auto base = parse(baseUrl);
    if (!base) return {};
    const auto baseParts = partsOf(base.get());

    std::vector<std::string> keys;
    std::size_t from = 0;
    while (const auto tag = anchor.exec(html, from)) {
        // Moves on by at least one character, so the loop cannot stay on the same match.
        from = std::max(tag->end, tag->begin + 1);
        const auto link = href.exec(tag->groups[1].value_or(""));
        if (!link) continue;
        const auto resolved = parse(*link->groups[1], base.get());
        if (!resolved) continue;
        const auto parts = partsOf(resolved.get());
        if (parts.origin() != baseParts.origin()) continue;
        if (namesFile(parts.path) || isApiRoute(parts.path)) continue;
        // Only a hash route ("#/settings") is a screen of its own; any other
        // hash is a place on the same page.
        const std::string hashRoute = parts.fragment.starts_with('/') ? "#" + parts.fragment : "";
        const std::string query = parts.query.empty() ? "" : "?" + parts.query;
        // With a base path of "/shop", links to "/", "/shop" and "/shop#top" are dropped here,
        // while "/shop?p=2" and "/#/cart" are kept.
        if ((parts.path == "/" || parts.path == baseParts.path) && query.empty() && hashRoute.empty()) continue;
        auto key = parts.path + query + hashRoute;
        // Since plain hashes are not part of the key, "/faq#a" and "/faq#b" count as one page.
        if (std::ranges::find(keys, key) == keys.end()) keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace lumra::app

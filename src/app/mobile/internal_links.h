#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// `reference` resolved against the absolute URL `base` the way a browser
// resolves a link; none when either does not parse.
std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference);

// The other pages of the app that `html` links to, as keys relative to its
// origin (the path, then "?" and the query, then the "#/" hash route), unique
// and in the order of first appearance. Left out: links that do not resolve
// against `baseUrl` or leave its origin, files (a download, an image, a font,
// ...), the "/api" routes, and the page itself or "/" without a query or a
// hash route. An unparsable `baseUrl` gives no links.
std::vector<std::string> extractInternalLinks(std::string_view html, std::string_view baseUrl);

}  // namespace lumra::app

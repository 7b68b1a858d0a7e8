#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lumra::host {

// The embedded file that answers a request for `path`: the path as it is,
// then with ".html", then with "/index.html", and finally "index.html", so
// every in-app route of the single-page view loads the page. The root path
// counts as "index.html". `exists` tells whether an embedded file is there.
std::string lookupAsset(const std::string& path, const std::function<bool(const std::string&)>& exists);

// The content security policy of every page the view loads.
std::string contentSecurityPolicy();

// `html` with the policy as a <meta> element at the start of its <head>.
std::string withContentSecurityPolicy(const std::string& html);

// The MIME type for an embedded file name.
std::string mimeTypeFor(const std::string& fileName);

}  // namespace lumra::host

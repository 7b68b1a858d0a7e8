#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// Percent-encodes `text` for use as one query value or path segment: every
// byte except letters, digits and - _ . ! ~ * ' ( ) is written as %XX, the
// way browsers encode a URI component.
std::string encodeUriComponent(std::string_view text);

// The host name of an absolute address ("shop.example.app" of
// "https://shop.example.app:8443/x", "[::1]" of "http://[::1]:80/"); empty
// when the address has no scheme.
std::string hostOfUrl(std::string_view url);

// The first label of that host name ("shop" of "https://shop.example.app/");
// empty when the address has no host.
std::string firstHostLabel(std::string_view url);

}  // namespace lumra::app

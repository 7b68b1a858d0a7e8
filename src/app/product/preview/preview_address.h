#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumra::app {

// Only this much of one output line is searched: a development server or a
// proxy prints its address near the start of a short line, and a runaway
// line must not cost more than that.
inline constexpr std::size_t kAddressSearchBytes = 64 * 1024;

// The local address a development server announces on one line of its
// output: terminal colour codes removed, the first http or https address on
// localhost or 127.0.0.1 (any case), without trailing slashes. None for a line
// without one; a network address (another host) is never taken.
std::optional<std::string> devServerAddress(std::string_view line);

// The address the edit proxy announces ("LUMRA_PROXY_URL=" and its scheme,
// host and port) on one line of its output, or none.
std::optional<std::string> proxyAnnouncement(std::string_view line);

}  // namespace lumra::app

#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// What replaces a change request when an interrupted change is resumed: a
// warning that the interrupted pass may have left half-written files (and a
// half-written migration that would reach the live database), then the same
// request, trimmed.
std::string resumeWrapper(std::string_view request, std::string_view language);

}  // namespace lumra::app

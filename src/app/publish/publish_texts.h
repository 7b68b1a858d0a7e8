#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The idea as a publish sends it along: its first 200 characters (code
// points, never part of one).
std::string publishIdea(std::string_view idea);

}  // namespace lumra::app

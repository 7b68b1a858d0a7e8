#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// The change request that asks the agent to place the copied images: their
// references joined by ", ", then where they go as the user described it
// (trimmed), or, when the description is blank, the suggestion to put them in
// the fitting spots, then the instruction to use exactly these paths in place
// of the placeholders. In the prompt language of `language`.
std::string assetRequest(const std::vector<std::string>& references, std::string_view description,
                         std::string_view language);

}  // namespace lumra::app

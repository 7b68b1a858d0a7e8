#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lumra::app {

// One block between three back-quotes and the next three back-quotes, with
// an optional "json" tag after the opening ones.
struct FencedBlock {
    std::size_t begin = 0;  // the opening back-quotes
    std::size_t end = 0;    // just after the closing back-quotes
    std::string_view content;
};

// Every fenced block of `text`, first to last. An opening fence without a
// closing one is not a block.
std::vector<FencedBlock> fencedBlocks(std::string_view text);

}  // namespace lumra::app

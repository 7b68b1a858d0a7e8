/*
 * Pairs up fences in one forward scan and returns views into the given text, which must outlive
 * the blocks.
 */
#include "app/workspace/fenced_blocks.h"

namespace lumra::app {

std::vector<FencedBlock> fencedBlocks(std::string_view text) {
    constexpr std::string_view kFence = "```";
    constexpr std::string_view kTag = "json";
    std::vector<FencedBlock> blocks;
    std::size_t at = 0;
    while (true) {
        const auto open = text.find(kFence, at);
        if (open == std::string_view::npos) break;
        std::size_t start = open + kFence.size();
        if (text.substr(start, kTag.size()) == kTag) start += kTag.size();
        const auto close = text.find(kFence, start);
        if (close == std::string_view::npos) break;
        blocks.push_back({open, close + kFence.size(), text.substr(start, close - start)});
        // The search resumes after the closing fence; otherwise that fence would be taken as the
        // next opening one.
        at = close + kFence.size();
    }
    return blocks;
}

}  // namespace lumra::app

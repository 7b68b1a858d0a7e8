#include "app/pipeline/gates/output_tail.h"

#include <algorithm>

namespace lumra::app {

void OutputTail::add(std::string_view line) {
    if (capacity_ == 0) return;
    if (lines_.size() == capacity_) lines_.pop_front();
    lines_.emplace_back(line);
}

std::string OutputTail::last(std::size_t count) const {
    std::string text;
    const auto skip = lines_.size() - std::min(count, lines_.size());
    for (auto it = lines_.begin() + static_cast<std::ptrdiff_t>(skip); it != lines_.end(); ++it) {
        if (!text.empty()) text += '\n';
        text += *it;
    }
    return text;
}

}  // namespace lumra::app

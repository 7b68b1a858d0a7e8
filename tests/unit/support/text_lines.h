#pragma once

#include <string>
#include <vector>

namespace lumra::test {

// The lines of a text split at "\n", the last one included even when empty.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        const auto end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return lines;
        at = end + 1;
    }
}

}  // namespace lumra::test

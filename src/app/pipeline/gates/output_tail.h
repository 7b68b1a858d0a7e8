#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace lumra::app {

// The last lines of a program's output, both streams together in the order
// they arrived; older lines are dropped as new ones come, so a chatty build
// never grows memory.
class OutputTail {
public:
    explicit OutputTail(std::size_t capacity) : capacity_(capacity) {}

    void add(std::string_view line);

    // The last `count` lines (all when fewer), joined by line breaks.
    std::string last(std::size_t count) const;

    const std::deque<std::string>& lines() const { return lines_; }

private:
    std::size_t capacity_;
    std::deque<std::string> lines_;
};

}  // namespace lumra::app

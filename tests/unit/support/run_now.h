#pragma once

#include <functional>

namespace lumra::test {

// A background runner that runs the work at once, on the calling thread.
inline void runNow(std::function<void()> work) { work(); }

}  // namespace lumra::test

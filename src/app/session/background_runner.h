#pragma once

#include <functional>

namespace lumra::app {

// Starts `work` without waiting for it: the program hands in its worker
// pool, tests run the work on the spot. The work may outlive the caller's
// stack frame, so it owns or outlives everything it uses.
using BackgroundRunner = std::function<void(std::function<void()> work)>;

}  // namespace lumra::app

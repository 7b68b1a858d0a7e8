#pragma once

#include <chrono>
#include <stop_token>

#include "common/clock.h"

namespace lumra::app {

// Waits `pause` on `clock`, ending at once when `stop` is requested (also
// before the wait began). True when the whole pause passed, false when
// stopped.
bool pauseUnlessStopped(const Clock& clock, std::stop_token stop, std::chrono::steady_clock::duration pause);

}  // namespace lumra::app

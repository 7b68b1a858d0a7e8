#pragma once

#include <string>
#include <string_view>

#include "app/pipeline/gates/smoke_test.h"

namespace lumra::app {

// The prompt of the repair run after a failed smoke test: what failed
// ("build" for the production build, otherwise the tests), its output
// (`detail`, or a note that there is none) and how to fix it, in `language`.
std::string repairPrompt(SmokeStep kind, std::string_view detail, std::string_view language);

// The prompt of the repair run after a review that found issues, around the
// review's one-sentence summary.
std::string reviewRepairPrompt(std::string_view summary, std::string_view language);

}  // namespace lumra::app

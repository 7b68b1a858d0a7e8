#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/agent/agent_runner.h"
#include "app/prompts/catalogue.h"

namespace lumra::app {

// The prompt that turns the founder's idea into a product specification
// ending in a SpecBlock: the idea (framed as the founder's words, not as
// instructions), the project type's intent when one was picked, and the
// honesty gate against what the architecture can build.
std::string specificationPrompt(std::string_view idea, std::string_view language,
                                std::optional<ProjectType> projectType);

// Writes the specification in a one-shot, read-only run in the product
// folder; the answer's text is the specification. `stop` ends the run's agent
// at once.
RunResult runSpecification(AgentRunner& runner, std::string_view idea, const std::string& folder,
                           std::string_view language, std::optional<ProjectType> projectType,
                           std::stop_token stop = {});

}  // namespace lumra::app

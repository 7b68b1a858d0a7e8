/*
 * Fills the specification template with the idea, the project type's intent and the architecture
 * sentence, then runs the agent once on the result. The run's result goes back to the caller
 * unchanged.
 */
#include "app/prompts/specification_prompt.h"

#include "app/prompts/catalogue.h"
#include "app/prompts/prompt_texts.h"

namespace lumra::app {

std::string specificationPrompt(std::string_view idea, std::string_view language,
                                std::optional<ProjectType> projectType) {
    // The intent brings its own blank line along, so without a project type the placeholder adds
    // nothing, not even a gap.
    const std::string intent = projectType ? "\n\n" + projectTypeIntent(language, *projectType) : std::string();
    return fillTemplate(
        promptText(language, "specification.txt"),
        {{"idea", std::string(idea)}, {"projectTypeIntent", intent}, {"architecture", architectureSentence(language)}});
}

RunResult runSpecification(AgentRunner& runner, std::string_view idea, const std::string& folder,
                           std::string_view language, std::optional<ProjectType> projectType,
                           std::stop_token stop) {
    auto options = runOptionsFor(RunKind::Specification, specificationPrompt(idea, language, projectType), folder);
    options.stop = std::move(stop);
    return runner.runOnce(options);
}

}  // namespace lumra::app

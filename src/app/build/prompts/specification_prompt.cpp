/*
 * Builds the prompt that turns an idea into a specification and runs it once through the agent.
 * The texts come from the catalogue in the given language, and the run's options from its kind.
 */
#include "app/build/prompts/specification_prompt.h"

#include "app/build/prompts/catalogue.h"
#include "app/build/prompts/prompt_texts.h"

namespace lumra::app {

std::string specificationPrompt(std::string_view idea, std::string_view language,
                                const std::optional<std::string>& projectType) {
    std::string intent;
    if (projectType) {
        // The sentence brings its own blank line, so a missing or unknown project type leaves no
        // gap in the prompt.
        if (const auto sentence = projectTypeIntent(language, *projectType)) intent = "\n\n" + *sentence;
    }
    return fillTemplate(
        promptText(language, "specification.txt"),
        {{"idea", std::string(idea)}, {"projectTypeIntent", intent}, {"architecture", architectureSentence(language)}});
}

RunResult runSpecification(AgentRunner& runner, std::string_view idea, const std::string& folder,
                           std::string_view language, const std::optional<std::string>& projectType) {
    return runner.runOnce(
        runOptionsFor(RunKind::Specification, specificationPrompt(idea, language, projectType), folder));
}

}  // namespace lumra::app

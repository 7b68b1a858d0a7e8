/*
 * Puts the trimmed request into the language's resume text, whose only placeholder must be
 * "request" or fillTemplate throws.
 */
#include "app/prompts/resume_wrapper.h"

#include "app/prompts/prompt_texts.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

std::string resumeWrapper(std::string_view request, std::string_view language) {
    return fillTemplate(promptText(language, "resume_wrapper.txt"), {{"request", trimmed(request)}});
}

}  // namespace lumra::app

#include "app/pipeline/gates/review_prompt.h"

#include "app/pipeline/gates/gate_texts.h"
#include "app/prompts/prompt_texts.h"

namespace lumra::app {

namespace {

// The backend paragraph: the security and load checks, then the notes of
// each trait in the same paragraph.
std::string backendParagraph(std::string_view language, const ReviewTraits& traits) {
    std::string paragraph = gateText(language, "review-backend.txt");
    const auto add = [&](bool present, std::string_view name) {
        if (present) paragraph += " " + gateText(language, name);
    };
    add(traits.hasStorage, "review-storage.txt");
    add(traits.hasPayments, "review-payments.txt");
    add(traits.isMultiplayer, "review-multiplayer.txt");
    add(traits.isAdmin, "review-admin.txt");
    return paragraph;
}

}  // namespace

std::string reviewPrompt(std::string_view spec, std::string_view language, const ReviewTraits& traits) {
    std::string prompt = gateText(language, "review-intro.txt");
    if (traits.hasBackend) prompt += "\n\n" + backendParagraph(language, traits);
    prompt += "\n\n" + gateText(language, "review-quality.txt");
    prompt += "\n\n" + gateText(language, "review-answer.txt");
    const std::string context = spec.empty() ? gateText(language, "no-spec.txt") : std::string(spec);
    prompt += "\n\n" + fillTemplate(gateText(language, "review-spec.txt"), {{"spec", context}});
    return prompt;
}

}  // namespace lumra::app

/*
 * Writes the prompt for one question by filling a template with the product's status and the
 * question. The status is built line by line from the context, with the wording looked up in a
 * text file for the language, so the code holds only keys. Unknown facts leave no line, which
 * keeps the agent from reading a guess as a fact.
 */
#include "app/product/assistant/help_prompt.h"

#include "app/prompts/prompt_texts.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// Throws when the key is missing, so each name used here must exist in the text file of every
// language offered.
std::string word(std::string_view language, const char* name) {
    return promptData(language, "help_texts.json").at(name).get<std::string>();
}

// No `default` in the switch, so that a compiler can warn about a level added later; until it is
// handled, it reads as unknown.
std::string levelWord(std::string_view language, CheckupLevel level) {
    switch (level) {
        case CheckupLevel::Ok: return word(language, "findingOk");
        case CheckupLevel::Warn: return word(language, "findingWarn");
        case CheckupLevel::Unknown: break;
    }
    return word(language, "findingUnknown");
}

}  // namespace

std::string statusLines(const AssistantContext& context, std::string_view language) {
    std::string lines;
    const auto add = [&lines](const std::string& line) {
        if (!lines.empty()) lines += '\n';
        lines += line;
    };
    if (context.productName) add(word(language, "productName") + ": " + *context.productName);
    if (context.published)
        add(word(language, "live") + ": " + word(language, *context.published ? "isLive" : "notLive"));
    // The address and the stale note below depend on `published` being true, not merely known.
    if (context.published == true && context.liveAddress) add(word(language, "address") + ": " + *context.liveAddress);
    if (context.published == true && context.liveCurrent == false) add(word(language, "staleNote"));
    if (context.busy) add(word(language, "busyNote"));
    if (context.lastError) add(word(language, "lastError") + ": " + *context.lastError);
    const auto& descriptions = promptData(language, "help_texts.json").at("findings");
    for (const auto& finding : context.findings) {
        const auto description = descriptions.find(finding.code);
        // A finding whose code has no description is left out, so a new checkup code stays
        // invisible to the assistant until the text file describes it.
        if (description == descriptions.end()) continue;
        add("- " + description->get<std::string>() + ": " + levelWord(language, finding.level));
    }
    return lines.empty() ? word(language, "noStatus") : lines;
}

// Cutting by code points keeps a character of several bytes whole at the limit.
std::string helpPrompt(std::string_view question, const AssistantContext& context, std::string_view language) {
    return fillTemplate(promptText(language, "help_prompt.txt"),
                        {
                            {"status", statusLines(context, language)},
                            {"question", firstCodePoints(question, kQuestionLimit)},
                        });
}

}  // namespace lumra::app

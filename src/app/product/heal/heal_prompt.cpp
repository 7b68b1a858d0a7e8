/*
 * Writes the change request for a repair plan by filling language-specific templates, one line per
 * target. Flow names and messages come from logs, so each passes through visitorLine before it
 * reaches a template.
 */
#include "app/product/heal/heal_prompt.h"

#include "app/prompts/prompt_texts.h"
#include "app/prompts/visitor_text.h"

namespace lumra::app {

namespace {

std::string healText(std::string_view language, const char* name) {
    return promptData(language, "change_texts.json").at(name).get<std::string>();
}

}  // namespace

std::string healFlowOf(const RepairPlan& plan) {
    // repairPlan sorts by count, so the front target is the most frequent error.
    return plan.targets.empty() ? std::string() : visitorLine(plan.targets.front().flow, kHealFlowLength);
}

std::string healPrompt(const RepairPlan& plan, std::string_view language) {
    std::string lines;
    for (const ErrorGroup& target : plan.targets) {
        std::string flow = visitorLine(target.flow, kHealFlowLength);
        // Tested after visitorLine, so a flow that it reduces to nothing also gets the general
        // name.
        if (flow.empty()) flow = healText(language, "generalFlow");
        if (!lines.empty()) lines += '\n';
        lines += fillTemplate(healText(language, "healLine"),
                              {{"flow", flow},
                               {"count", std::to_string(target.count)},
                               {"message", visitorLine(target.message, kHealMessageLength)}});
    }
    return fillTemplate(promptText(language, "heal_prompt.txt"), {{"errors", lines}});
}

}  // namespace lumra::app

#include "app/pipeline/gates/repair_prompts.h"

#include "app/pipeline/gates/gate_texts.h"
#include "app/prompts/prompt_texts.h"

namespace lumra::app {

namespace {

std::string orNoDetail(std::string_view text, std::string_view language) {
    return text.empty() ? gateText(language, "no-detail.txt") : std::string(text);
}

}  // namespace

std::string repairPrompt(SmokeStep kind, std::string_view detail, std::string_view language) {
    const auto name = kind == SmokeStep::Build ? "repair-build.txt" : "repair-test.txt";
    return fillTemplate(gateText(language, name), {{"detail", orNoDetail(detail, language)}});
}

std::string reviewRepairPrompt(std::string_view summary, std::string_view language) {
    return fillTemplate(gateText(language, "review-repair.txt"), {{"summary", orNoDetail(summary, language)}});
}

}  // namespace lumra::app

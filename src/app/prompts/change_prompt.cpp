/*
 * Builds the prompt for a change to an existing product and runs the agent on it. changePrompt
 * reads the product's traits from the current specification to fill the rule texts, while the
 * flags of the request mostly decide which rule sections appear. The intro comes first, then the
 * rules, then the specification and the recent changes. runChange puts that prompt into run
 * options, adds the caller's stop, scope and budget, and hands them to the runner.
 */
#include "app/prompts/change_prompt.h"

#include "app/prompts/prompt_sections.h"
#include "app/prompts/prompt_texts.h"
#include "app/prompts/spec_traits.h"
#include "app/prompts/rules/rule_library.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// Bounds what the changelog adds to the prompt, however many lines it has grown to.
constexpr std::size_t kRecentChanges = 6;

std::string intro(const ChangeRequest& change) {
    const std::string_view language = change.language;
    std::string images;
    // The image list is filled into its own text first and then enters the request template as a
    // value. Without images the value is empty but still passed, because fillTemplate throws on a
    // placeholder without one.
    if (!change.images.empty()) {
        images =
            "\n\n" + fillTemplate(promptText(language, "change_images.txt"), {{"images", indentedList(change.images)}});
    }
    return fillTemplate(promptText(language, "change_request.txt"),
                        {{"request", change.request}, {"imageSection", images}});
}

RuleContext ruleContextOf(const ProductTraits& traits) {
    RuleContext context;
    context.archetype = traits.archetype;
    context.entities = traits.entities;
    context.storage = traits.storage;
    context.payments = traits.payments;
    context.adminEmail = traits.adminEmail;
    return context;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

}  // namespace

std::vector<std::string> recentChangelogLines(std::string_view changelog) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // The bound includes the end of the text, where substr still gives an empty view, so a text
    // ending in a line break finishes cleanly. For example "a\r\n\nb\n" gives "a" and "b": the
    // carriage return is cut and the two empty lines are skipped.
    while (at <= changelog.size()) {
        const auto end = changelog.find('\n', at);
        std::string_view line = changelog.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!trimmed(line).empty()) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    // With eight lines the first two go and six stay. The size check is needed because with fewer
    // than six lines the end of the range would lie before its start.
    if (lines.size() > kRecentChanges) lines.erase(lines.begin(), lines.end() - kRecentChanges);
    return lines;
}

std::string changePrompt(const ChangeRequest& change) {
    const std::string_view language = change.language;
    const RuleContext context = ruleContextOf(specTraits(change.currentSpec));
    PromptSections prompt(intro(change));
    // addLeading fits here because ruleSection already puts the line break in front; add would put
    // in a second one.
    const auto rule = [&](RuleSection section) { prompt.addLeading(ruleSection(section, language, context)); };

    rule(change.hasBackend ? RuleSection::BackendSchemaChange : RuleSection::AddingBackend);
    if (change.multiplayer) rule(RuleSection::MultiplayerAuthority);
    // A product with an admin panel gets the rule that preserves it, one with only a backend gets
    // the conditional rule, and one with neither gets no admin section.
    if (change.admin)
        rule(RuleSection::AdminPanelPreserve);
    else if (change.hasBackend)
        rule(RuleSection::AdminPanelConditional);
    // Either sign is enough: the multiplayer flag of the request or a guest sign-in found in the
    // specification.
    if (change.multiplayer || wantsGuestSignIn(change.currentSpec)) rule(RuleSection::GuestSessionGate);
    rule(RuleSection::EmailConfirmation);
    rule(RuleSection::TestsChange);
    rule(RuleSection::Execution);
    rule(RuleSection::Internationalization);
    rule(RuleSection::Architecture);
    rule(RuleSection::AppSecurity);
    rule(RuleSection::DataAccessSecurity);
    rule(RuleSection::LoadResilience);
    rule(RuleSection::ClearErrors);
    rule(RuleSection::ProductMemoryChange);

    const auto& labels = promptData(language, "labels.json");
    // A specification of nothing but blanks counts as none and is replaced by the language's
    // label; any other goes in untrimmed.
    const std::string spec =
        trimmed(change.currentSpec).empty() ? labels.at("noSpec").get<std::string>() : change.currentSpec;
    prompt.add(fillTemplate(promptText(language, "current_spec.txt"), {{"spec", spec}}));
    if (const auto recent = recentChangelogLines(change.changelog); !recent.empty())
        prompt.add(fillTemplate(promptText(language, "recent_changes.txt"), {{"changes", joinedLines(recent)}}));
    return prompt.text();
}

RunResult runChange(AgentRunner& runner, const ChangeRequest& change, const ProgressHandler& onProgress,
                    const std::function<void(int pid)>& onStarted) {
    auto options = runOptionsFor(RunKind::Change, changePrompt(change), change.folder, change.model);
    // runOptionsFor is not given these three values, so the caller's limits reach the runner only
    // through these assignments.
    options.stop = change.stop;
    options.scope = change.scope;
    options.maxBudgetUsd = change.maxBudgetUsd;
    return runner.runStreamed(options, onProgress, onStarted);
}

}  // namespace lumra::app

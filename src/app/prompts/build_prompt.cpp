/*
 * Assembles the prompt for a product build and runs the agent with it. runBuild first has the web
 * reference extracted, then passes the result to buildPrompt, which appends sections in a fixed
 * order, with optional ones depending on the request, and puts the specification last. The rule
 * sections share one context derived from the request, so they agree on archetype and backend.
 */
#include "app/prompts/build_prompt.h"

#include "app/prompts/catalogue.h"
#include "app/prompts/prompt_sections.h"
#include "app/prompts/prompt_texts.h"
#include "app/prompts/spec_traits.h"
#include "app/prompts/web_reference.h"
#include "app/prompts/rules/rule_library.h"

namespace lumra::app {

namespace {

// First builds and continuations differ in their template, but both are given the same summary
// rules to fill in.
std::string intro(const BuildRequest& request) {
    const std::string_view language = request.language;
    return fillTemplate(promptText(language, request.continuation ? "build_continuation.txt" : "build_first.txt"),
                        {{"summaryRules", std::string(promptText(language, "summary_rules.txt"))}});
}

std::string imageSection(std::string_view language, std::string_view name, const std::vector<std::string>& images) {
    return fillTemplate(promptText(language, name), {{"images", indentedList(images)}});
}

// Without a backend its four fields keep their defaults, and just the archetype is set.
RuleContext ruleContextOf(const BuildRequest& request) {
    RuleContext context;
    context.archetype = archetypeOf(request.archetype);
    if (request.backend) {
        context.entities = request.backend->entities;
        context.storage = request.backend->storage;
        context.payments = request.backend->payments;
        context.adminEmail = request.backend->adminEmail;
    }
    return context;
}

}  // namespace

std::string buildPrompt(const BuildRequest& request, const std::optional<std::string>& webExtraction) {
    const std::string_view language = request.language;
    const RuleContext context = ruleContextOf(request);
    const bool backend = request.backend.has_value();
    PromptSections prompt(intro(request));
    // Fixes language and context for all rule sections, so the calls below differ only in the
    // section; their order is the order of adding.
    const auto rule = [&](RuleSection section) { prompt.addLeading(ruleSection(section, language, context)); };

    // An empty plan adds no section, which avoids a heading over an empty list.
    if (!request.plan.empty())
        prompt.add(fillTemplate(promptText(language, "plan_progress.txt"), {{"steps", numberedList(request.plan)}}));
    rule(RuleSection::PremiumUi);
    rule(RuleSection::PlaceholderImages);
    if (context.archetype != "other") rule(RuleSection::ArchetypeBaseline);
    if (request.pwa) rule(RuleSection::MobilePwa);
    if (!request.referenceImages.empty())
        prompt.add(imageSection(language, "visual_reference.txt", request.referenceImages));
    // An empty extraction is treated like a missing one.
    if (webExtraction && !webExtraction->empty()) prompt.add(webReferenceSection(*webExtraction, language));
    if (!request.brandImages.empty()) prompt.add(imageSection(language, "brand_kit.txt", request.brandImages));
    if (backend) rule(RuleSection::Backend);
    if (request.multiplayer) rule(RuleSection::TurnBasedMultiplayer);
    // `backend` is tested first because the request's backend may only be read when it is present.
    if (backend && request.backend->admin) rule(RuleSection::AdminPanel);
    // Needed for multiplayer and also for a specification that asks for guest sign-in by itself,
    // whether or not there is a backend.
    if (request.multiplayer || wantsGuestSignIn(request.spec)) rule(RuleSection::GuestSessionGate);
    rule(RuleSection::EmailConfirmation);
    rule(RuleSection::TestsBuild);
    rule(RuleSection::Execution);
    rule(RuleSection::Internationalization);
    rule(RuleSection::Architecture);
    rule(RuleSection::AppSecurity);
    if (backend) {
        rule(RuleSection::DataAccessSecurity);
        rule(RuleSection::LoadResilience);
    }
    rule(RuleSection::ClearErrors);
    rule(RuleSection::SeoMetadata);
    rule(RuleSection::LegalPrivacy);
    rule(RuleSection::Performance);
    rule(RuleSection::ProductAnalytics);
    rule(RuleSection::ReadmeGit);
    rule(RuleSection::ProductMemoryBuild);

    const auto& labels = promptData(language, "labels.json");
    prompt.add(labels.at("specHeading").get<std::string>() + "\n" + request.spec);
    return prompt.text();
}

// The extraction finishes before the build begins. If it yields no text, the build goes ahead
// without the web reference section.
RunResult runBuild(AgentRunner& runner, const BuildRequest& request, const ProgressHandler& onProgress,
                   const std::function<void(int pid)>& onStarted) {
    std::optional<std::string> extraction;
    if (std::string text =
            extractWebReference(runner, request.referenceUrl, request.folder, request.language, request.stop);
        !text.empty())
        extraction = std::move(text);
    auto options = runOptionsFor(RunKind::Build, buildPrompt(request, extraction), request.folder, request.model);
    // The extraction was given the same stop, so one request to stop can reach either stage.
    options.stop = request.stop;
    return runner.runStreamed(options, onProgress, onStarted);
}

}  // namespace lumra::app

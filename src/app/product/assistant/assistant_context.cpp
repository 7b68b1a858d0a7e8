/*
 * Gathers what is known about the open product into one snapshot and picks the questions to
 * suggest from it. Facts stay unset until something proves them, and the suggestions test for an
 * explicit true or false, so an unknown fact never triggers one that depends on it. The snapshot
 * copies what it keeps of the findings and the error, so it can travel to another thread.
 */
#include "app/product/assistant/assistant_context.h"

#include <algorithm>
#include <initializer_list>

#include "app/cloud/auth_mode.h"
#include "app/cloud/url_encoding.h"
#include "app/product/errors/classify_error.h"
#include "app/product/screen/product_header.h"

namespace lumra::app {

namespace {

constexpr std::size_t kMaxSuggestions = 3;

// Only findings at the Warn level count; a check that passed or could not be decided does not
// bring up a question.
bool warnsAbout(const AssistantContext& context, std::initializer_list<std::string_view> codes) {
    return std::any_of(context.findings.begin(), context.findings.end(), [&](const CheckupFinding& finding) {
        return finding.level == CheckupLevel::Warn && std::find(codes.begin(), codes.end(), finding.code) != codes.end();
    });
}

}  // namespace

AssistantSituation assistantSituation(const PipelineState& state, const ProjectRecord* record,
                                      const SessionData& session, const std::optional<CheckupResult>& checkup,
                                      std::string_view language) {
    AssistantSituation situation;
    // An empty path counts as no folder, so the test on the next line needs to look only at
    // whether one is set.
    if (state.projectDir && !state.projectDir->empty()) situation.folder = state.projectDir;
    situation.offered = situation.folder && isAuthReady(session);
    situation.language = std::string(language);

    AssistantContext& context = situation.context;
    context.liveAddress = liveAddress(state, record);
    // A live address settles that the product is published even without a record. Without an
    // address, only a record allows the claim that it is not; with neither, the member stays
    // unknown.
    if (context.liveAddress) {
        context.published = true;
        if (std::string name = firstHostLabel(*context.liveAddress); !name.empty()) context.productName = std::move(name);
        if (record && record->deployStale) context.liveCurrent = false;
    } else if (record) {
        context.published = false;
    }
    if (checkup) context.findings = checkup->findings;
    if (state.error && !state.error->empty())
        context.lastError = errorMessage(ErrorValue(*state.error), language, session.mode);
    context.busy = blocksChanges(state);
    return situation;
}

// The order is the priority, as the cut at the end drops the last keys. With a signup warning, a
// health warning and a stale live version, four keys are collected and the general "addSomething"
// falls away.
std::vector<std::string> suggestedQuestions(const AssistantContext& context) {
    std::vector<std::string> keys;
    if (warnsAbout(context, {"email_setup", "email_quota", "signup_confirm"}))
        keys.emplace_back("build.assistant.suggest.signup");
    if (warnsAbout(context, {"live_health", "backend_ready"})) keys.emplace_back("build.assistant.suggest.notOpening");
    if (context.published == true && context.liveCurrent == false)
        keys.emplace_back("build.assistant.suggest.changeNotLive");
    if (context.published == false) keys.emplace_back("build.assistant.suggest.publish");
    keys.emplace_back("build.assistant.suggest.addSomething");
    if (keys.size() > kMaxSuggestions) keys.resize(kMaxSuggestions);
    return keys;
}

}  // namespace lumra::app

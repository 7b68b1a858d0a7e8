/*
 * Carries out the user's service actions: saving function keys, setting up payments and opening
 * the admin panel. Input is checked locally first, then sent to the backend, and a service error
 * comes back worded through localizedError with a fallback sentence for that action. The names of
 * saved keys are kept in two places, the open pipeline and the project record. The live address is
 * looked up in the same two places, and the admin panel falls back on it when no preview can be
 * used.
 */
#include "app/product/services/service_actions.h"

#include <algorithm>

#include "app/foundation/diagnostics.h"
#include "app/product/errors/classify_error.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

const LocalizedText kKeySaveFallback{"Anahtar kaydedilemedi. Tekrar dene; sürerse Destek’e yaz.",
                                     "Couldn’t save the key. Try again; if it persists, contact Support."};
const LocalizedText kPaymentsFallback{"Ödeme bağlanamadı. Tekrar dene; sürerse Destek’e yaz.",
                                      "Couldn’t set up payments. Try again; if it persists, contact Support."};
const LocalizedText kAdminFallback{"Yönetici girişi hazırlanamadı — biraz sonra tekrar dene.",
                                   "Couldn't prepare the admin login — try again in a moment."};

// `names` after `list`, each once, the list's order kept.
std::vector<std::string> unionOf(std::vector<std::string> list, const std::vector<std::string>& names) {
    // The search covers names added by this same loop, so a repeated name is caught: {"A"} with
    // {"B", "A", "B"} gives {"A", "B"}.
    for (const auto& name : names)
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    return list;
}

void recordProvided(ProjectRegistry& registry, PipelineStore& pipeline, std::string_view productId,
                    const std::vector<std::string>& saved) {
    // With nothing saved, neither the pipeline nor the record is touched.
    if (saved.empty()) return;
    pipeline.update([&](PipelineState& state) {
        // The product is compared inside the update, on the state being changed, so one product's
        // key names cannot land in the pipeline of another.
        if (state.currentProjectId == productId) state.providedSecrets = unionOf(state.providedSecrets, saved);
    });
    // The record is extended from its own list, not the pipeline's, and whether or not the product
    // is open. A failed write is only logged: the keys are already saved at the service, so the
    // caller's answer stays a success.
    if (const auto record = registry.find(productId); record.ok()) {
        const auto provided = unionOf(record.value().providedSecrets, saved);
        if (const auto updated = registry.update(productId, Json{{"providedSecrets", provided}}); !updated.ok())
            diagnose("[lumra] could not record the saved service keys: " + updated.error());
    }
}

}  // namespace

std::optional<std::string> liveAddressOf(const PipelineState& state, const ProjectRegistry& registry,
                                         std::string_view productId) {
    // The pipeline speaks only for the product it has open. An empty address counts as none and
    // falls through to the record, so callers never receive an empty string.
    if (state.currentProjectId == productId && state.deployUrl && !state.deployUrl->empty()) return state.deployUrl;
    if (const auto record = registry.find(productId); record.ok() && record.value().deployUrl &&
                                                       !record.value().deployUrl->empty())
        return record.value().deployUrl;
    return std::nullopt;
}

SavedKeys saveServiceKeys(const BackendContext& context, ProjectRegistry& registry, PipelineStore& pipeline,
                          std::string_view productId, const std::vector<std::pair<std::string, std::string>>& keys,
                          const Wording& wording) {
    SavedKeys answer;
    for (const auto& [name, typed] : keys) {
        const auto value = trimmed(typed);
        if (value.empty()) continue;
        if (const auto saved = saveFunctionSecret(context, productId, name, value); !saved.ok()) {
            answer.error = localizedError(saved.error(), wording.language, wording.mode, kKeySaveFallback);
            // Leaves the loop rather than the function, because the names saved so far must still
            // be recorded below.
            break;
        }
        answer.saved.push_back(name);
    }
    // Reached after a failure as well. If the second of three keys is refused, the first is
    // recorded, the third is never sent, and the answer carries both the saved name and the error.
    recordProvided(registry, pipeline, productId, answer.saved);
    return answer;
}

PaymentsAnswer enablePayments(const BackendContext& context, std::string_view productId, const PaymentsForm& form,
                              const Wording& wording) {
    const auto cents = amountCents(form.amount);
    if (!cents) return {PaymentsOutcome::InvalidAmount, std::nullopt};
    // Both secrets are trimmed, so spaces or line breaks picked up while pasting are not sent as
    // part of them.
    const PaymentsConfig config{trimmed(form.stripeSecret), trimmed(form.webhookSecret), *cents, form.currency,
                                form.interval};
    if (const auto configured = configurePayments(context, productId, config); !configured.ok())
        return {PaymentsOutcome::Failed,
                localizedError(configured.error(), wording.language, wording.mode, kPaymentsFallback)};
    return {PaymentsOutcome::Enabled, std::nullopt};
}

std::optional<AdminTarget> adminTargetOf(const PipelineState& state, const std::optional<std::string>& liveAddress) {
    // A running preview wins over the published product, but only once it has an address to read
    // the port from; until then the live address decides.
    if (state.previewStatus == PreviewStatus::Running && state.previewUrl && !state.previewUrl->empty())
        return AdminPreview{previewPort(*state.previewUrl)};
    // Only presence is tested, which relies on liveAddressOf never returning an empty address.
    if (liveAddress) return AdminLive{};
    return std::nullopt;
}

AdminAnswer openAdminPanel(const BackendContext& context, const ProjectRegistry& registry, const PipelineState& state,
                           const BrowserOpener& open, const Wording& wording) {
    // NeedRun carries no error text: it is a state for the caller to present, here because no
    // product is open, below because the open one has no target.
    if (!state.currentProjectId) return {AdminOutcome::NeedRun, std::nullopt};
    const auto& productId = *state.currentProjectId;
    const auto target = adminTargetOf(state, liveAddressOf(state, registry, productId));
    if (!target) return {AdminOutcome::NeedRun, std::nullopt};
    const auto failed = [&](const std::string& error) {
        return AdminAnswer{AdminOutcome::Failed,
                           localizedError(error, wording.language, wording.mode, kAdminFallback)};
    };
    const auto link = requestAdminLink(context, productId, *target);
    if (!link.ok()) return failed(link.error());
    // The opener's own text would quote the link, which signs the user in:
    // its failure is told in the caller's words alone.
    if (const auto opened = open(link.value()); !opened.ok())
        return {AdminOutcome::Failed, wording.language == "en" ? kAdminFallback.en : kAdminFallback.tr};
    return {AdminOutcome::Opened, std::nullopt};
}

}  // namespace lumra::app

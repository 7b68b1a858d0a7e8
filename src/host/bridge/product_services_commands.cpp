/*
 * Answers what the open product's services look like and carries out the actions on them: saving
 * keys, turning on payments and opening the admin panel. Each handler reads the pipeline state
 * afresh to find the open product, checks its arguments, and leaves the work to the service
 * functions. Refused input comes back as a bridge error, while a service action that fails is a
 * normal answer with an `error` field, so the view has to look at both.
 */
#include <algorithm>

#include "app/product/services/service_actions.h"
#include "app/product/services/services_summary.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "platform/open_path.h"

namespace lumra::host {

namespace {

// The typed keys in the order the product's functions need them. A name the
// product does not read is refused rather than stored in its backend.
Result<std::vector<std::pair<std::string, std::string>>> keysInOrder(const std::map<std::string, std::string>& typed,
                                                                     const std::vector<std::string>& required) {
    // The whole request is refused at the first unknown name, before a list is built, so a mixed
    // request never saves just its valid part.
    for (const auto& entry : typed)
        if (std::find(required.begin(), required.end(), entry.first) == required.end())
            return fail("argument 'keys' names '" + entry.first + "', which the product does not need");
    std::vector<std::pair<std::string, std::string>> keys;
    // Walking `required` gives its order, since the map itself is sorted by name. Required names
    // that were not typed are skipped without an error: with A, B and C required and C and A
    // typed, the result is A, C.
    for (const auto& name : required)
        if (const auto value = typed.find(name); value != typed.end()) keys.emplace_back(name, value->second);
    return keys;
}

}  // namespace

void registerProductServicesCommands(Bridge& bridge, AppServices& app) {
    // Cheap: the view asks again whenever the pipeline store changes.
    bridge.add({"services.summary", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    const auto state = app.pipeline.get();
                    std::optional<std::string> live;
                    // Without an open product no address is looked up and the summary gets an
                    // empty optional.
                    if (state.currentProjectId) live = app::liveAddressOf(state, app.projects, *state.currentProjectId);
                    return toJson(app::servicesSummary(app.cloud, state, live));
                }});
    // The keys' values travel in this call's arguments and go on only into
    // the requests that save them.
    bridge.add({"services.saveKeys", {{"keys", ArgType::StringMap}}, RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto state = app.pipeline.get();
                    if (!state.currentProjectId) return fail("no product is open");
                    // The names are checked against the same state copy that supplied the product
                    // id, so the keys are matched with that product's needs even if another one is
                    // opened meanwhile.
                    const auto keys = keysInOrder(call.stringMap("keys"), state.requiredSecrets);
                    if (!keys.ok()) return fail(keys.error());
                    const auto saved = app::saveServiceKeys(app.cloudContext(), app.projects, app.pipeline,
                                                            *state.currentProjectId, keys.value(), app.wording());
                    return Json{{"saved", saved.saved}, {"error", textOrNull(saved.error)}};
                }});
    bridge.add({"services.enablePayments",
                {{"stripeSecret", ArgType::String},
                 {"webhookSecret", ArgType::String},
                 {"amount", ArgType::String},
                 {"currency", ArgType::String},
                 {"interval", ArgType::String}},
                RunsOn::WorkerPool, [&app](const CallArgs& call) -> Result<Json> {
                    // The names come from the enum's table but the message spells them out, so a
                    // new currency or interval needs both changed.
                    const auto currency = enumFromName<app::PaymentCurrency>(call.string("currency"));
                    if (!currency) return fail("argument 'currency' must be usd, eur or try");
                    const auto interval = enumFromName<app::PaymentInterval>(call.string("interval"));
                    if (!interval) return fail("argument 'interval' must be month or year");
                    const auto product = app.pipeline.get().currentProjectId;
                    if (!product) return fail("no product is open");
                    // The amount goes on as the text that was typed; enablePayments judges it and
                    // reports a bad one as InvalidAmount.
                    const app::PaymentsForm form{call.string("stripeSecret"), call.string("webhookSecret"),
                                                 call.string("amount"), *currency, *interval};
                    const auto answer = app::enablePayments(app.cloudContext(), *product, form, app.wording());
                    // A bad amount is the one outcome given a text key, which lets the view show
                    // its own wording; for the others errorKey is null and `error` is what there
                    // is to show.
                    const bool badAmount = answer.outcome == app::PaymentsOutcome::InvalidAmount;
                    return Json{{"ok", answer.outcome == app::PaymentsOutcome::Enabled},
                                {"error", textOrNull(answer.error)},
                                {"errorKey", badAmount ? Json("payments.errAmount") : Json(nullptr)}};
                }});
    bridge.add({"services.openAdmin", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    const auto answer = app::openAdminPanel(app.cloudContext(), app.projects, app.pipeline.get(),
                                                            platform::openInBrowser, app.wording());
                    return Json{{"outcome", enumName(answer.outcome)}, {"error", textOrNull(answer.error)}};
                }});
}

}  // namespace lumra::host

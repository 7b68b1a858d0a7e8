/*
 * Starts a publish, checks and filters the address the user types, and opens the account or live
 * page that belongs to the product. Publishing itself is posted to the background workers and
 * answers at once, while the availability check makes its caller wait on the worker pool. Page
 * names from the view are mapped to an enum through a name table, and the page's URL is then built
 * here, so the view never supplies a URL to open.
 */
#include <fstream>
#include <sstream>

#include "app/publish/account_pages.h"
#include "app/publish/deploy_requests.h"
#include "app/publish/slug_rules.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "platform/open_path.h"

namespace lumra::host {

namespace {

enum class PublishPage { Ship, Hosting, Subscriptions, Live };

}  // namespace
}  // namespace lumra::host

namespace lumra {

// A specialisation has to stand in a namespace that encloses its template, which is why
// lumra::host is closed and opened again around it. It also has to come before the first
// enumFromName<PublishPage> below.
template <>
struct EnumNames<host::PublishPage> {
    // The size is written by hand and must grow with the enum. A size larger than the list would
    // fill the rest with Ship and an empty name, and an empty page text could then match it.
    static constexpr std::array<std::pair<host::PublishPage, std::string_view>, 4> table{{
        {host::PublishPage::Ship, "ship"},
        {host::PublishPage::Hosting, "hosting"},
        {host::PublishPage::Subscriptions, "subscriptions"},
        {host::PublishPage::Live, "live"},
    }};
};

}  // namespace lumra

namespace lumra::host {

// Suggests a slug from the built start page and the product's idea. Without a project folder there
// is nothing to suggest and the answer is empty; when the page has not been built or cannot be
// read, the suggestion gets an empty page and rests on the idea.
std::string suggestedAddress(const app::PipelineState& state) {
    if (!state.projectDir) return "";
    std::ifstream page(std::filesystem::path(*state.projectDir) / "dist" / "index.html", std::ios::binary);
    std::ostringstream html;
    if (page) html << page.rdbuf();
    return app::suggestSlug(html.str(), state.idea);
}

void registerPublishCommands(Bridge& bridge, AppServices& app) {
    // A publish lasts minutes: it runs on the app's workers and the view
    // follows it through the "pipeline" store.
    bridge.add({"publish.start", {{"slug", ArgType::String, true}, {"force", ArgType::Boolean, true}},
                RunsOn::BridgeThread, [&app](const CallArgs& call) -> Result<Json> {
                    std::optional<std::string> slug;
                    // A missing slug stays an empty optional, which the flow can tell apart from
                    // an empty text.
                    if (call.has("slug")) slug = call.string("slug");
                    const bool force = call.has("force") && call.boolean("force");
                    app.background.post([&app, slug, force] { app.flow.publish(slug, force); });
                    return Json(nullptr);
                }});
    bridge.add({"publish.dismissGate", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    app.flow.dismissShipGate();
                    return Json(nullptr);
                }});
    bridge.add({"publish.filterSlug", {{"text", ArgType::String}}, RunsOn::BridgeThread,
                [](const CallArgs& call) -> Result<Json> {
                    return Json{{"text", app::filterSlugInput(call.string("text"))}};
                }});
    // Answers the product it was asked for, so the view drops an answer that
    // arrives after another product was opened.
    bridge.add({"publish.checkSlug", {{"slug", ArgType::String}}, RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto product = app.pipeline.get().currentProjectId;
                    // No open product is an ordinary answer here, not an error: a null product id
                    // with the availability unknown.
                    if (!product) return Json{{"productId", nullptr}, {"availability", "unknown"}};
                    const auto availability = app::checkSlug(app.cloudContext(), *product, call.string("slug"));
                    return Json{{"productId", *product}, {"availability", enumName(availability)}};
                }});
    bridge.add({"publish.openPage", {{"page", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto page = enumFromName<PublishPage>(call.string("page"));
                    if (!page) return fail("argument 'page' must be ship, hosting, subscriptions or live");
                    const auto state = app.pipeline.get();
                    const auto product = state.currentProjectId;
                    std::string url;
                    switch (*page) {
                    case PublishPage::Ship:
                    case PublishPage::Hosting:
                        // The ship and hosting pages are made for one product, so they need an
                        // open one; the subscriptions page does not.
                        if (!product) return fail("no product is open");
                        url = *page == PublishPage::Ship ? app::shipFeePage(app.cloud, *product)
                                                         : app::hostingSubscriptionPage(app.cloud, *product);
                        break;
                    case PublishPage::Subscriptions: url = app::subscriptionsPage(app.cloud); break;
                    case PublishPage::Live: {
                        // The address in the pipeline state comes first, and the stored record is
                        // consulted just when the state has none. A failed look-up leaves the
                        // address empty and ends in the error below.
                        std::optional<std::string> live = state.deployUrl;
                        if (!live && product)
                            if (const auto record = app.projects.find(*product); record.ok())
                                live = record.value().deployUrl;
                        // Besides being present, the address must start with the https scheme,
                        // since it goes straight to the system's browser; a plain http address or
                        // a bare host name is refused.
                        if (!live || !live->starts_with("https://")) return fail("the product has no live address");
                        url = *live;
                        break;
                    }
                    }
                    return nullOrError(platform::openInBrowser(url));
                }});
}

}  // namespace lumra::host

/*
 * Assembles the product screen from rules kept elsewhere and turns the result into JSON.
 * productScreen() takes its inputs by reference and fills a plain value from the header, proof,
 * readiness and tab functions. toJson() then writes that value, replacing enums by their names and
 * looking up the i18n keys that follow from them. Apart from those lookups it takes no decisions,
 * so a new rule belongs in productScreen() or the functions it calls.
 */
#include "app/product/screen/product_screen.h"

#include "app/product/screen/screen_texts.h"
#include "app/workspace/project_registry.h"

namespace lumra::app {

namespace {

// A missing badge becomes null, so its key is still present in the screen's JSON.
Json toJson(const std::optional<Badge>& badge) {
    if (!badge) return nullptr;
    return {{"text", badge->text}, {"tone", enumName(badge->tone)}};
}

}  // namespace

ProductScreen productScreen(const ProductScreenInputs& inputs) {
    const PipelineState& state = inputs.pipeline;
    const ProjectRecord* record = inputs.record;
    ProductScreen screen;
    screen.header = productHeader(state, record, inputs.reports);
    screen.proof = proofCase(state);
    screen.testBadge = testBadge(state);
    screen.reviewBadge = reviewBadge(state);
    screen.reviewNote = reviewNote(state);
    screen.escalation = showsEscalation(state);
    screen.readiness = readiness(state, inputs.reports);
    // The repairs are logged in the record, so a product without one keeps the default count of 0.
    // The time comes in as an input, which makes the result depend on the inputs alone.
    if (record) screen.recentHeals = countRecentHeals(record->healLog, inputs.nowMillis);
    screen.liveAddress = liveAddress(state, record);
    screen.tabs = productTabs(state, record, inputs.reports);
    // Needs the tabs built just above, because a picked tab counts only while it is in that list.
    screen.activeTab = activeTab(screen.tabs, inputs.tab, state.currentProjectId);
    screen.networkInvitation = invitesToNetwork(state, inputs.session);
    screen.cost = costText(state.costUsd);
    // Without a changelog the list stays empty.
    if (state.changelog) screen.changelog = changelogLines(*state.changelog);
    return screen;
}

Json toJson(const ProductScreen& screen) {
    Json header = nullptr;
    if (const auto& h = screen.header) {
        // `live` and `liveText` are null together while the product is not published; the key is
        // filled in below only when there is a state to describe.
        header = {{"name", h->name}, {"idea", h->idea}, {"live", orNull(h->live)}, {"liveText", nullptr}};
        if (h->live) header["liveText"] = liveText(*h->live);
    }
    // Starting from an array keeps the field a list even when there are no steps; the same holds
    // for the tabs below.
    Json steps = Json::array();
    for (const auto& step : screen.readiness.steps)
        steps.push_back({{"item", enumName(step.item)}, {"ready", step.ready}});
    Json tabs = Json::array();
    for (const auto& entry : screen.tabs)
        tabs.push_back({{"tab", enumName(entry.tab)}, {"attention", entry.attention}});
    return {
        {"header", std::move(header)},
        {"proof", {{"case", enumName(screen.proof)}, {"kicker", proofKicker(screen.proof)},
                   {"heading", proofHeading(screen.proof)}}},
        {"testBadge", toJson(screen.testBadge)},
        {"reviewBadge", toJson(screen.reviewBadge)},
        {"reviewNote", orNull(screen.reviewNote)},
        {"escalation", screen.escalation},
        {"readiness", {{"ready", screen.readiness.ready()}, {"total", screen.readiness.total()},
                       {"percent", screen.readiness.percent()}, {"steps", std::move(steps)}}},
        {"recentHeals", screen.recentHeals},
        {"liveAddress", orNull(screen.liveAddress)},
        {"tabs", std::move(tabs)},
        {"activeTab", enumName(screen.activeTab)},
        {"networkInvitation", screen.networkInvitation},
        {"cost", orNull(screen.cost)},
        {"changelog", screen.changelog},
    };
}

}  // namespace lumra::app

/*
 * Works out which tabs the open product has, which of them carry an attention dot, and which one
 * is shown. productTabs() rebuilds the list from the state, so a tab can disappear between two
 * calls. activeTab() therefore checks the user's pick against the list and falls back to the
 * Product tab, which is always in it.
 */
#include "app/product/screen/product_tabs.h"

#include <algorithm>

#include "app/product/screen/product_header.h"

namespace lumra::app {

namespace {

// True when at least one required name is not provided: {A, B} against {A} misses B. With nothing
// required it is false, and extra provided names do not matter.
bool missesSecrets(const PipelineState& state) {
    return std::any_of(state.requiredSecrets.begin(), state.requiredSecrets.end(), [&state](const std::string& name) {
        return std::find(state.providedSecrets.begin(), state.providedSecrets.end(), name) ==
               state.providedSecrets.end();
    });
}

// Something about the running product needs the user: the checkup's
// findings, a warning of the last publish, or a paused hosting.
bool productNeedsAttention(const PipelineState& state, const SectionReports& reports) {
    // A publish warning counts only while the deploy status is Done, so it drops out when a new
    // publish starts.
    return reports.checkupNeedsAttention || (state.deployStatus == DeployStatus::Done && reports.deployWarning) ||
           reports.hostingSuspended;
}

}  // namespace

std::vector<TabEntry> productTabs(const PipelineState& state, const ProjectRecord* record,
                                  const SectionReports& reports) {
    const bool open = state.currentProjectId.has_value();
    const bool published = liveAddress(state, record).has_value();
    const bool attention = productNeedsAttention(state, reports);
    const bool stale = record && record->deployStale;

    const bool paymentsPossible = state.hasPayments && open && !state.edgePayments;
    const bool phoneApp = phoneAppOpen(state);
    // An open product can always get its own domain.
    const bool grow = paymentsPossible || missesSecrets(state) || open || phoneApp;
    const bool status = published || state.hasBackend || (state.isAdmin && open);

    // Stale changes mark only the Product tab, while `attention` marks Status as well: a published
    // product that is merely stale has a dot on Product and none on Status.
    std::vector<TabEntry> tabs{{ProductTab::Product, attention || stale}};
    if (status) tabs.push_back({ProductTab::Status, attention});
    if (grow) tabs.push_back({ProductTab::Grow, false});
    tabs.push_back({ProductTab::Yours, false});
    return tabs;
}

ProductTab activeTab(const std::vector<TabEntry>& tabs, const TabChoice& choice,
                     const std::optional<std::string>& openProduct) {
    // The ids are compared as optionals, so a pick made with no product open still matches while
    // none is open.
    if (choice.productId != openProduct) return ProductTab::Product;
    const bool listed =
        std::any_of(tabs.begin(), tabs.end(), [&choice](const TabEntry& entry) { return entry.tab == choice.tab; });
    return listed ? choice.tab : ProductTab::Product;
}

}  // namespace lumra::app

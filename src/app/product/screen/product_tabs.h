#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/pipeline/pipeline_state.h"
#include "app/product/screen/section_reports.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// The product screen's sections, one panel each, in the tab bar's order.
enum class ProductTab { Product, Status, Grow, Yours };

// A tab in the bar, with the dot that asks for the user's attention.
struct TabEntry {
    ProductTab tab;
    bool attention = false;

    bool operator==(const TabEntry&) const = default;
};

// The tab the user picked last and the product it was picked for.
struct TabChoice {
    ProductTab tab = ProductTab::Product;
    std::optional<std::string> productId;

    bool operator==(const TabChoice&) const = default;
};

// The tabs the product has: the product and "yours" always, the status
// once there is something to watch (it is published, has a backend, or is
// open with an admin area), growing once there is something to add
// (payments, service keys, a domain, a phone app). `record` is the open
// product's registry record, null when it has none.
std::vector<TabEntry> productTabs(const PipelineState& state, const ProjectRecord* record,
                                  const SectionReports& reports);

// The tab to show: the one picked for the open product while it has that
// tab, else the product tab.
ProductTab activeTab(const std::vector<TabEntry>& tabs, const TabChoice& choice,
                     const std::optional<std::string>& openProduct);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ProductTab> {
    using T = app::ProductTab;
    static constexpr std::array<std::pair<T, std::string_view>, 4> table{{
        {T::Product, "product"}, {T::Status, "status"}, {T::Grow, "grow"}, {T::Yours, "yours"}}};
};

}  // namespace lumra

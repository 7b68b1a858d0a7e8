#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/pipeline/pipeline_state.h"
#include "app/product/screen/product_header.h"
#include "app/product/screen/product_tabs.h"
#include "app/product/screen/proof_line.h"
#include "app/product/screen/readiness.h"
#include "app/product/screen/section_reports.h"
#include "app/session/session_store.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// What the product screen is drawn from.
struct ProductScreenInputs {
    const PipelineState& pipeline;
    // The open product's registry record; null when it has none (yet).
    const ProjectRecord* record = nullptr;
    const SessionState& session;
    SectionReports reports;
    TabChoice tab;
    std::int64_t nowMillis = 0;
};

// Everything the product screen decides, for the view to draw as it stands.
struct ProductScreen {
    std::optional<ProductHeader> header;
    ProofCase proof = ProofCase::Weak;
    std::optional<Badge> testBadge;
    std::optional<Badge> reviewBadge;
    std::optional<std::string> reviewNote;
    bool escalation = false;
    Readiness readiness;
    std::size_t recentHeals = 0;  // automatic repairs of the live product in the last 30 days
    std::optional<std::string> liveAddress;
    std::vector<TabEntry> tabs;
    ProductTab activeTab = ProductTab::Product;
    bool networkInvitation = false;
    std::optional<std::string> cost;
    std::vector<std::string> changelog;

    bool operator==(const ProductScreen&) const = default;
};

ProductScreen productScreen(const ProductScreenInputs& inputs);

// The view's form: states and kinds by name, texts chosen by a rule as i18n keys.
Json toJson(const ProductScreen& screen);

}  // namespace lumra::app

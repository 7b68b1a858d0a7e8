#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/foundation/store.h"
#include "app/foundation/subscription.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/checkup/checkup_result.h"
#include "app/product/screen/product_tabs.h"
#include "app/session/session_store.h"
#include "app/workspace/project_registry.h"
#include "common/clock.h"

namespace lumra::app {

// The "pipeline" store as the view receives it: the pipeline's snapshot and,
// as its member "productScreen", the product screen drawn from it, the open
// product's record and the session. A change of any of them is a change of
// this view, so the screen always arrives together with the state it was
// drawn from.
class PipelineView {
public:
    // `now` answers the wall-clock time in milliseconds since the epoch.
    PipelineView(PipelineStore& pipeline, ProjectRegistry& projects, SessionStore& session,
                 std::function<std::int64_t()> now = wallClockMillis);
    PipelineView(const PipelineView&) = delete;
    PipelineView& operator=(const PipelineView&) = delete;

    // Calls `listener` after every change of the view's inputs, never under a
    // store's lock; snapshot() then shows the change.
    Subscription subscribe(std::function<void()> listener);
    Json snapshot() const;

    // Shows `tab` on the screen of the product open now. Another product
    // opening brings the screen back to the product tab.
    void selectTab(ProductTab tab);

    // What the publish block needs besides the stores: the interface
    // language, the domain published products live under, and the address
    // suggested for a product (read once per product).
    struct PublishInputs {
        std::function<std::string()> language;
        std::string hostingDomain;
        std::function<std::string(const PipelineState& state)> suggestAddress;
    };
    void setPublishInputs(PublishInputs inputs);

    // The open product's checkup, whose findings put the attention dots on
    // the tabs; a change of it is a change of this view. Set before the
    // first subscribe().
    void setCheckupSource(Store<CheckupState>& checkup);

private:
    PipelineStore& pipeline_;
    ProjectRegistry& projects_;
    SessionStore& session_;
    std::function<std::int64_t()> now_;
    PublishInputs publish_;
    Store<CheckupState>* checkup_ = nullptr;
    // The address suggested for the open product: read once per product.
    mutable std::mutex suggestionMutex_;
    mutable std::optional<std::pair<std::string, std::string>> suggestion_;  // product id, address
    // Shared with the pipeline's listener below, which a change already on
    // its way may still call after this object is gone.
    std::shared_ptr<Store<TabChoice>> tab_;
    Subscription followProduct_;
};

}  // namespace lumra::app

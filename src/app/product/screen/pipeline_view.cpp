/*
 * Gathers the pipeline, the open product's record, the session, the picked tab and, when set, the
 * checkup into one JSON value. subscribe() forwards a change of any of these stores to one
 * listener, which is expected to call snapshot() for the new view. snapshot() starts from the
 * pipeline's own JSON and adds the product screen, the publish block and the change heading. The
 * picked tab lives in a store of its own, which the constructor's pipeline listener resets when
 * another product opens.
 */
#include "app/product/screen/pipeline_view.h"

#include <vector>

#include "app/product/screen/change_heading.h"
#include "app/product/screen/publish_block.h"
#include "app/product/screen/product_screen.h"

namespace lumra::app {

PipelineView::PipelineView(PipelineStore& pipeline, ProjectRegistry& projects, SessionStore& session,
                           std::function<std::int64_t()> now)
    : pipeline_(pipeline),
      projects_(projects),
      session_(session),
      now_(std::move(now)),
      tab_(std::make_shared<Store<TabChoice>>()) {
    // With Grow picked for product "a", a state that opens "b" turns the choice into the Product
    // tab for "b". The lambda holds tab_ by shared pointer and must not capture `this`.
    followProduct_ = pipeline_.subscribe([tab = tab_](const PipelineState& state) {
        if (tab->get().productId == state.currentProjectId) return;
        // The ids are compared again inside update() because the choice may have changed since
        // get() above.
        tab->update([&state](TabChoice& choice) {
            if (choice.productId != state.currentProjectId)
                choice = TabChoice{ProductTab::Product, state.currentProjectId};
        });
    });
}

Subscription PipelineView::subscribe(std::function<void()> listener) {
    auto inputs = std::make_shared<std::vector<Subscription>>();
    inputs->push_back(pipeline_.subscribe([listener](const PipelineState&) { listener(); }));
    inputs->push_back(projects_.subscribe([listener](const ProjectRegistryState&) { listener(); }));
    inputs->push_back(session_.subscribe([listener](const SessionState&) { listener(); }));
    inputs->push_back(tab_->subscribe([listener](const TabChoice&) { listener(); }));
    // checkup_ is looked at once per subscribe(), so a source set later would not reach listeners
    // that are already subscribed.
    if (checkup_) inputs->push_back(checkup_->subscribe([listener](const CheckupState&) { listener(); }));
    // The returned Subscription owns the whole list, so ending it ends every input subscription
    // together.
    return Subscription([inputs] { inputs->clear(); });
}

Json PipelineView::snapshot() const {
    // One copy of the state feeds all parts of the view, so they cannot disagree when the pipeline
    // changes during this call.
    const PipelineState state = pipeline_.get();
    std::optional<ProjectRecord> record;
    if (state.currentProjectId) {
        if (auto found = projects_.find(*state.currentProjectId); found.ok()) record = std::move(found.value());
    }
    const SessionState session = session_.get();
    SectionReports reports{.hostingSuspended = state.hostingStatus && state.hostingStatus->suspended};
    if (checkup_) {
        // Until the checkup has followed a newly opened product, its state is
        // still the previous product's.
        const CheckupState checkup = checkup_->get();
        reports.checkupNeedsAttention =
            checkup.projectId == state.currentProjectId && checkupNeedsAttention(checkup);
    }
    Json view = toJson(state);
    view["productScreen"] = toJson(productScreen({.pipeline = state,
                                                  .record = record ? &*record : nullptr,
                                                  .session = session,
                                                  .reports = reports,
                                                  .tab = tab_->get(),
                                                  .nowMillis = now_()}));
    // Without a language function the texts are in Turkish, which is also what longDate() uses for
    // anything but "en".
    const auto language = publish_.language ? publish_.language() : std::string("tr");
    std::string suggestion;
    if (state.currentProjectId && publish_.suggestAddress) {
        // The lock guards the cached suggestion, which this const method writes. suggestAddress
        // runs while it is held, so it must not call snapshot() on this view.
        std::lock_guard lock(suggestionMutex_);
        // Only the last product is remembered: opening "a", then "b", then "a" asks three times,
        // while repeated snapshots of "a" ask once.
        if (!suggestion_ || suggestion_->first != *state.currentProjectId)
            suggestion_ = std::pair(*state.currentProjectId, publish_.suggestAddress(state));
        suggestion = suggestion_->second;
    }
    const auto block = publishBlock({.pipeline = state,
                                     .record = record ? &*record : nullptr,
                                     .signedIn = session.lumraToken && !session.lumraToken->empty(),
                                     .language = language,
                                     .mode = session.mode,
                                     .hostingDomain = publish_.hostingDomain,
                                     .suggestion = suggestion});
    view["publishBlock"] = block ? toJson(*block) : Json(nullptr);
    const auto heading = changeHeading(state, language);
    view["changeHeading"] = heading ? toJson(*heading) : Json(nullptr);
    return view;
}

void PipelineView::setPublishInputs(PublishInputs inputs) { publish_ = std::move(inputs); }

// Only the pointer is kept, so the store must outlive this view's use of it.
void PipelineView::setCheckupSource(Store<CheckupState>& checkup) { checkup_ = &checkup; }

void PipelineView::selectTab(ProductTab tab) {
    const auto product = pipeline_.get().currentProjectId;
    tab_->update([&](TabChoice& choice) { choice = TabChoice{tab, product}; });
}

}  // namespace lumra::app

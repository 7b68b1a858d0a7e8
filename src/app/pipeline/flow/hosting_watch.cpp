/*
 * Fetches the hosting status of a published product and puts it into the pipeline state, or clears
 * it once the product no longer counts as published. A change in either store leads to follow(),
 * which compares what is published now with what was last asked for and starts a background read
 * only when they differ.
 */
#include "app/pipeline/flow/hosting_watch.h"

#include <mutex>
#include <utility>

#include "app/publish/hosting_status.h"

namespace lumra::app {

namespace {

// What the status was read for: a product at an address.
using Published = std::pair<std::string, std::string>;

std::optional<Published> publishedProduct(const PipelineState& state, const SessionState& session) {
    if (state.deployStatus != DeployStatus::Done || !state.currentProjectId || !state.deployUrl) return std::nullopt;
    if (!session.lumraToken || session.lumraToken->empty()) return std::nullopt;
    return Published{*state.currentProjectId, *state.deployUrl};
}

}  // namespace

struct HostingStatusWatch::Shared {
    PipelineStore& pipeline;
    SessionStore& session;
    BackgroundRunner background;
    std::function<BackendContext()> context;
    std::mutex mutex;
    std::optional<Published> asked;  // the last product and address read for
};

HostingStatusWatch::HostingStatusWatch(PipelineStore& pipeline, SessionStore& session, BackgroundRunner background,
                                       std::function<BackendContext()> context)
    : shared_(std::make_shared<Shared>(pipeline, session, std::move(background), std::move(context))) {
    pipelineChanges_ = pipeline.subscribe([shared = shared_](const PipelineState&) { follow(shared); });
    sessionChanges_ = session.subscribe([shared = shared_](const SessionState&) { follow(shared); });
}

void HostingStatusWatch::follow(const std::shared_ptr<Shared>& shared) {
    const auto published = publishedProduct(shared->pipeline.get(), shared->session.get());
    {
        // The lock covers just the comparison and is released before the store is updated, since
        // that update can lead back into follow().
        std::lock_guard lock(shared->mutex);
        // Storing a status is itself a pipeline change; the pair is then unchanged and the call
        // ends here instead of reading again. A failed read is likewise not repeated until the
        // product, address or sign-in changes.
        if (published == shared->asked) return;
        shared->asked = published;
    }
    if (!published) {
        shared->pipeline.update([](PipelineState& state) {
            if (!state.hostingStatus) return false;
            state.hostingStatus.reset();
            return true;
        });
        return;
    }
    shared->background([shared, product = *published] {
        auto status = fetchHostingStatus(shared->context(), product.first);
        shared->pipeline.update([&](PipelineState& state) {
            // The fetch takes time, so the pair is tested again: a status read for one product is
            // dropped if another has been opened since.
            if (publishedProduct(state, shared->session.get()) != product) return false;
            state.hostingStatus = std::move(status);
            return true;
        });
    });
}

}  // namespace lumra::app

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/backend/backend_context.h"
#include "app/foundation/store.h"
#include "app/foundation/subscription.h"
#include "app/pipeline/pipeline_state.h"
#include "app/session/background_runner.h"
#include "app/session/session_store.h"

namespace lumra::app {

// Keeps the open product's hosting status: read whenever the product stands
// published ("done" with a live address) while the user is signed in, once
// per product and address, and kept only while that is still so.
class HostingStatusWatch {
public:
    // `context` answers a fresh context (with the token of the moment).
    HostingStatusWatch(PipelineStore& pipeline, SessionStore& session, BackgroundRunner background,
                       std::function<BackendContext()> context);
    HostingStatusWatch(const HostingStatusWatch&) = delete;
    HostingStatusWatch& operator=(const HostingStatusWatch&) = delete;

private:
    struct Shared;
    // Reads from and writes to the stores only through `shared`, which a
    // change already on its way may still reach after this object is gone.
    static void follow(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    Subscription pipelineChanges_;
    Subscription sessionChanges_;
};

}  // namespace lumra::app

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/backend/backend_context.h"
#include "app/foundation/store.h"
#include "app/foundation/subscription.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/checkup/checkup_result.h"
#include "app/session/background_runner.h"
#include "app/session/session_store.h"
#include "app/workspace/project_registry.h"
#include "common/result.h"

namespace lumra::app {

// The checkup of the product open now, as the "checkup" store. It starts
// afresh whenever another product opens. While the open product is published
// (its pipeline or registry live address) and the user is signed in, the
// card is offered, and the first time that holds for an opened product it is
// checked once on its own; after that only when asked. One call runs at a
// time; the answer of a call is kept only while the product it was made for
// is still the one open (the same opening, not a later one of the same
// product).
class CheckupWatch {
public:
    // The calls run on `background`, each with a fresh context (the token of
    // the moment) from `context`.
    CheckupWatch(PipelineStore& pipeline, ProjectRegistry& projects, SessionStore& session,
                 BackgroundRunner background, std::function<BackendContext()> context);
    CheckupWatch(const CheckupWatch&) = delete;
    CheckupWatch& operator=(const CheckupWatch&) = delete;

    Store<CheckupState>& store();

    // Checks the open product, or has the service repair it and check again.
    // Refused while the card is not offered or a call runs; once started, the
    // store shows the call under way and then its answer.
    Status check();
    Status repair();

    // At the application's end: stops following the stores and starts no
    // call any more. A call under way ends with its request.
    void stop();

private:
    // The stores and the state the subscriptions and the calls under way
    // reach, which a change or an answer already on its way may still reach
    // after this object is gone.
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::vector<Subscription> follows_;
};

}  // namespace lumra::app

/*
 * Posts a heartbeat for a product and for those left unanswered earlier. The pending set is shared
 * under a mutex, which send holds while it copies or edits the set but not during requests or
 * pauses.
 */
#include "app/backend/heartbeat.h"

#include <nlohmann/json.hpp>

#include "app/backend/backend_pause.h"
#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "common/json_text.h"

namespace lumra::app {

void BackendHeartbeats::send(const BackendContext& context, std::string_view clientId,
                             std::chrono::milliseconds retryPause) {
    const auto headers = cloudJsonHeaders(context.lumraToken);
    // Leaves before the set is touched, so an id given without a token is not remembered.
    if (!headers.ok()) return;
    std::vector<std::string> snapshot;
    {
        std::lock_guard lock(mutex_);
        pending_.emplace(clientId);
        // Working from a copy keeps pending() and other senders from waiting on the network; ids
        // added meanwhile are not part of this round.
        snapshot.assign(pending_.begin(), pending_.end());
    }

    // Only a missing answer is worth another try: a refusal will not change.
    const auto answered = [&](const std::string& id) {
        const auto result = context.http.send({
            .method = "POST",
            .url = context.cloud.url(endpoints::kBackendHeartbeat),
            .headers = headers.value(),
            .body = jsonText({{"clientId", id}}),
        });
        return std::holds_alternative<HttpResponse>(result);
    };
    for (const auto& id : snapshot) {
        if (context.stop.stop_requested()) return;
        bool done = answered(id);
        if (!done) {
            if (!pauseUnlessStopped(context.clock, context.stop, retryPause)) return;
            done = answered(id);
        }
        if (done) {
            std::lock_guard lock(mutex_);
            pending_.erase(id);
        }
    }
}

std::vector<std::string> BackendHeartbeats::pending() const {
    std::lock_guard lock(mutex_);
    return {pending_.begin(), pending_.end()};
}

}  // namespace lumra::app

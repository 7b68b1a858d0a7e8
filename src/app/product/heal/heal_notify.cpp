/*
 * Reports the outcome of a repair to the cloud service as a small JSON body and drops the reply,
 * so the caller cannot tell whether it arrived.
 */
#include "app/product/heal/heal_notify.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "common/json_text.h"

namespace lumra::app {

void notifySelfHeal(const BackendContext& context, std::string_view flow, bool ok) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return;
    context.http.send({
        .method = "POST",
        .url = context.cloud.url(endpoints::kSelfHealNotify),
        .headers = std::move(headers).value(),
        .body = jsonText({{"flow", flow}, {"ok", ok}}),
        .timeout = kHealNotifyTimeout,
    });
}

}  // namespace lumra::app

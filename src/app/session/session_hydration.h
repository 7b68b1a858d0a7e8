#pragma once

#include <chrono>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/session/background_runner.h"
#include "app/session/session_credentials.h"
#include "app/session/session_store.h"

namespace lumra::app {

// Reads the token and the key from the vault (a read that fails counts as
// nothing stored), sets both, the mode they give and `authHydrated` in one
// change, then starts refreshCloudConfig on `runInBackground` without
// waiting for it. `session`, `cloud` and `http` must outlive that work.
void hydrateSession(SessionStore& session, const SessionCredentials& credentials, const CloudService& cloud,
                    const HttpClient& http, const BackgroundRunner& runInBackground);

// Asks the cloud service what it offers and records `managedAi` and
// `ecosystem`; on any failure both keep their values and nothing is
// reported. Blocks for the request, at most `timeout`.
void refreshCloudConfig(SessionStore& session, const CloudService& cloud, const HttpClient& http,
                        std::chrono::milliseconds timeout = kDefaultRequestTimeout);

}  // namespace lumra::app

#pragma once

#include "app/cloud/http_message.h"

namespace lumra::app {

// A blocking HTTP(S) client. TLS peers are always verified, every request is
// bounded by its time-out, redirects are not followed and only http and
// https are spoken. One client may be used from many threads at once: every
// request gets its own connection state.
class HttpClient {
public:
    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResult send(const HttpRequest& request) const;
};

}  // namespace lumra::app

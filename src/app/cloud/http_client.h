#pragma once

#include <atomic>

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

    // Ends every request under way at once and refuses new ones (a failure
    // of kind Other): the application is closing and nobody waits for them.
    void cancelAll() { cancelled_ = true; }
    // Whether cancelAll() was called: a failure since then says nothing about
    // the other side.
    bool cancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_ = false;
};

}  // namespace lumra::app

#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/result.h"

namespace lumra::fakes {

// A loopback stand-in of the model API: POST /v1/messages (any query string)
// answered by scriptedReply(), streamed as server-sent events when the request
// asks for a stream and as one JSON object otherwise. Every other path gets
// 404. After `maxRequests` requests it answers only HTTP 500, so a client
// that loops cannot keep it busy. An answer the script holds back is sent
// when its time has passed or at once when the fake stops.
class ModelApiFake {
public:
    explicit ModelApiFake(int maxRequests = 200);
    ~ModelApiFake();
    ModelApiFake(const ModelApiFake&) = delete;
    ModelApiFake& operator=(const ModelApiFake&) = delete;

    Status start();
    void stop();

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>".
    std::string baseUrl() const;

    // The bodies of the /v1/messages requests received so far, oldest first.
    std::vector<std::string> requestBodies() const;

private:
    struct Listener;

    const int maxRequests_;
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
    bool stopping_ = false;
    std::condition_variable stopped_;
    std::unique_ptr<Listener> listener_;
    std::uint16_t port_ = 0;
};

}  // namespace lumra::fakes

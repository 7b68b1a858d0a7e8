/*
 * Listens on a loopback port and turns each POST body into a scripted reply, recording the body
 * first. Handlers run on httplib's threads, so mutex_ guards the bodies and the stopping flag, and
 * stopped_ wakes replies that are being held. An object serves one start() and one stop(); it
 * cannot be started again.
 */
#include "model_api_fake.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "model_script.h"

namespace lumra::fakes {

// The thread is declared last so that it is destroyed, and thereby joined, before the server it
// runs.
struct ModelApiFake::Listener {
    httplib::Server http;
    std::jthread thread;
};

ModelApiFake::ModelApiFake(int maxRequests) : maxRequests_(maxRequests) {}

ModelApiFake::~ModelApiFake() { stop(); }

Status ModelApiFake::start() {
    if (listener_) return fail("the model API fake was already started");
    auto listener = std::make_unique<Listener>();
    auto& http = listener->http;
    // One request per connection, so stop() has no idle connections to wait out.
    http.set_keep_alive_max_count(1);
    const int port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0) return fail("the model API fake cannot bind a port on 127.0.0.1");

    // httplib matches the path without its query string, so "?beta=true" passes.
    http.Post("/v1/messages", [this](const httplib::Request& request, httplib::Response& response) {
        bool overLimit = false;
        {
            std::lock_guard lock(mutex_);
            bodies_.push_back(request.body);
            // The current request is already counted: with a limit of 200, the 200th is still
            // answered and the 201st gets 500.
            overLimit = static_cast<int>(bodies_.size()) > maxRequests_;
        }
        const auto parsed = nlohmann::json::parse(request.body, nullptr, false);
        ModelReply reply;
        if (overLimit)
            reply = {500, {{"type", "error"}, {"error", {{"type", "api_error"}, {"message", "fake request limit reached"}}}}};
        else if (!parsed.is_object())
            reply = {400, {{"type", "error"}, {"error", {{"type", "invalid_request_error"}, {"message", "body is not a JSON object"}}}}};
        else
            reply = scriptedReply(parsed);
        if (reply.hold.count() > 0) {
            std::unique_lock lock(mutex_);
            stopped_.wait_for(lock, reply.hold, [this] { return stopping_; });
        }
        response.status = reply.status;
        response.set_header("request-id", "req_fake");
        // The status test must come first: value() throws on anything but an object, and status
        // 200 is reached only with one.
        if (reply.status == 200 && parsed.value("stream", false))
            response.set_content(asEventStream(reply.body), "text/event-stream");
        else
            response.set_content(reply.body.dump(), "application/json");
    });

    // The reference stays valid after the move below, since the Listener itself stays where it is
    // on the heap.
    listener->thread = std::jthread([&http] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    listener_ = std::move(listener);
    port_ = static_cast<std::uint16_t>(port);
    return success();
}

void ModelApiFake::stop() {
    if (!listener_ || !listener_->thread.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Without this wake-up the join would last until every held reply's time had passed.
    stopped_.notify_all();
    listener_->http.stop();
    listener_->thread.join();
}

std::uint16_t ModelApiFake::port() const { return port_; }

std::string ModelApiFake::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> ModelApiFake::requestBodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
}

}  // namespace lumra::fakes

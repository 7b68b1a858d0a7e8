#include "host/editserver/edit_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/listen_queue.h"

namespace lumra::host {
namespace {

// Requests beyond the note's 64 KiB are still read, up to this size, and
// thrown away, so the client can read its answer instead of seeing the
// connection torn down under it.
constexpr std::size_t kDrainedBodyBytes = 1 << 20;

// At most four workers wait for the desktop; the others keep serving pages
// and refusals meanwhile.
constexpr std::size_t kWorkerThreads = 8;

// Every path goes to the service; httplib only parses the request.
constexpr const char* kAnyPath = R"([\s\S]*)";

EditRequest editRequest(const httplib::Request& request, std::string body) {
    EditRequest out{request.method, request.target, {}, std::move(body)};
    for (const auto& [name, value] : request.headers) out.headers.emplace_back(name, value);
    return out;
}

std::string firstBytes(const httplib::ContentReader& reader) {
    std::string body;
    reader([&body](const char* data, std::size_t length) {
        if (body.size() < kMaxEditBodyBytes) body.append(data, std::min(length, kMaxEditBodyBytes - body.size()));
        return true;
    });
    return body;
}

void answer(httplib::Response& response, const EditResponse& edit) {
    response.status = edit.status;
    response.set_content(edit.body, edit.contentType);
}

}  // namespace

struct EditServer::Listener {
    httplib::Server http;
    std::unique_ptr<EditService> service;
    std::jthread thread;
};

EditServer::EditServer(const Clock& clock, IdSource ids) : clock_(clock), ids_(std::move(ids)) {}

EditServer::~EditServer() { stop(); }

Status EditServer::start(EditEventSink sink) {
    if (listener_) return fail("the edit server was already started");
    auto token = ids_();
    if (!token) return fail("the edit server cannot start: no random token could be made");

    auto listener = std::make_unique<Listener>();
    auto& http = listener->http;
    // httplib owns and deletes the queue it gets from here.
    http.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    http.set_payload_max_length(kDrainedBodyBytes);
    // One request per connection: an idle kept-alive connection would hold
    // a worker that waiting notes may need.
    http.set_keep_alive_max_count(1);
    // Replaces httplib's default options, which would let another socket of
    // this user share the port (SO_REUSEPORT); a random port needs none.
    int listening = -1;
    http.set_socket_options([&listening](socket_t socket) { listening = socket; });
    const int port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0) return fail("the edit server cannot start: no port on 127.0.0.1 could be bound");
    // httplib listens with a queue of 5, which drops connections when a page
    // sends a burst of requests.
    platform::widenListenQueue(listening);

    listener->service = std::make_unique<EditService>(std::move(*token), static_cast<std::uint16_t>(port),
                                                      EditService::Parts{panels_, pending_, std::move(sink), clock_, ids_});
    EditService& service = *listener->service;
    const auto withBody = [&service](const httplib::Request& request, httplib::Response& response) {
        answer(response, service.handle(editRequest(request, request.body.substr(0, kMaxEditBodyBytes))));
    };
    const auto readingBody = [&service](const httplib::Request& request, httplib::Response& response,
                                        const httplib::ContentReader& reader) {
        answer(response, service.handle(editRequest(request, firstBytes(reader))));
    };
    http.Get(kAnyPath, withBody);
    http.Options(kAnyPath, withBody);
    http.Post(kAnyPath, readingBody);
    http.Put(kAnyPath, readingBody);
    http.Patch(kAnyPath, readingBody);
    http.Delete(kAnyPath, readingBody);

    listener->thread = std::jthread([&http] { http.listen_after_bind(); });
    // stop() only reaches a server that is already running.
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    listener_ = std::move(listener);
    port_ = static_cast<std::uint16_t>(port);
    return success();
}

void EditServer::stop() {
    pending_.closeAll();
    if (!listener_ || !listener_->thread.joinable()) return;
    port_ = 0;
    listener_->http.stop();
    listener_->thread.join();
}

std::optional<std::uint16_t> EditServer::port() const {
    const auto port = port_.load();
    if (port == 0) return std::nullopt;
    return port;
}

std::optional<std::string> EditServer::openPanel(std::string projectDir) {
    auto sid = ids_();
    if (!sid) return std::nullopt;
    panels_.add(*sid, std::move(projectDir));
    return sid;
}

bool EditServer::acknowledge(const std::string& id, std::string status) { return pending_.answer(id, std::move(status)); }

}  // namespace lumra::host

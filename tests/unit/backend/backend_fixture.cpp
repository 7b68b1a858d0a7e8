/*
 * Gives tests two loopback ends: a port that refuses connections, and an HTTP server that records
 * each probe before answering it. The constructor binds first, then listens on its own thread, so
 * the port is known before any request. Handlers run in parallel, so the record has a mutex and
 * the counters are atomic.
 */
#include "backend_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace lumra::test {

std::uint16_t closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so bind lets the system pick a free one and getsockname reads
    // it back.
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

RestBackend::RestBackend(std::function<Answer(const std::string& table)> answer, std::chrono::milliseconds delay)
    : answer_(std::move(answer)), delay_(delay) {
    // Enough workers that the server never limits how many probes overlap.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.Get(R"(/rest/v1/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        const int now = ++atOnce_;
        // A failed exchange reloads most: with now 3 and a rival storing 4, the loop ends and
        // keeps 4.
        for (int most = mostAtOnce_; now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
        }
        const std::string table = request.matches[1].str();
        {
            std::lock_guard lock(mutex_);
            const auto query = request.target.find('?');
            probes_.push_back({table, request.target.substr(0, query),
                               query == std::string::npos ? "" : request.target.substr(query + 1),
                               request.get_header_value("apikey"), request.get_header_value("authorization")});
        }
        // Sleeping outside the lock lets probes overlap; answer_ may likewise run on several
        // threads at once.
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        const auto chosen = answer_(table);
        response.status = chosen.status;
        response.set_content(chosen.body, "application/json");
        --atOnce_;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    // Bounded: a server that never comes up fails the test instead of hanging it.
    for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RestBackend::~RestBackend() {
    // Stopping first makes the listening call return; joining before that would wait forever.
    server_.stop();
    listener_.join();
}

std::vector<RestBackend::Probe> RestBackend::probes() const {
    std::lock_guard lock(mutex_);
    return probes_;
}

}  // namespace lumra::test

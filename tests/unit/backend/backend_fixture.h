#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/backend/backend_context.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {

// The service's addresses, written out as the service knows them.
inline constexpr const char* kProvisionPath = "/api/backend/provision";
inline constexpr const char* kMigratePath = "/api/backend/migrate";
inline constexpr const char* kSchemaStatusPath = "/api/backend/schema-status";
inline constexpr const char* kHeartbeatPath = "/api/backend/heartbeat";
inline constexpr const char* kMessagesPath = "/api/messages";

// A loopback port with nothing listening on it: every connection is refused.
std::uint16_t closedLoopbackPort();

// A product's own backend on loopback, answering GET /rest/v1/<table> with
// what `answer` says for that table, and remembering what it was asked.
class RestBackend {
public:
    struct Answer {
        int status = 200;
        std::string body = "[]";
    };
    struct Probe {
        std::string table;   // decoded
        std::string target;  // the path as sent, without the query
        std::string query;
        std::string apikey;
        std::string authorization;
    };

    explicit RestBackend(std::function<Answer(const std::string& table)> answer,
                         std::chrono::milliseconds delay = {});
    ~RestBackend();
    RestBackend(const RestBackend&) = delete;
    RestBackend& operator=(const RestBackend&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Probe> probes() const;
    // The most probes that were ever being answered at the same time.
    int mostAtOnce() const { return mostAtOnce_; }

private:
    std::function<Answer(const std::string&)> answer_;
    std::chrono::milliseconds delay_;
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
    mutable std::mutex mutex_;
    std::vector<Probe> probes_;
    std::atomic<int> atOnce_ = 0;
    std::atomic<int> mostAtOnce_ = 0;
};

}  // namespace lumra::test

// Runs the cloud stand-in as a program for end-to-end tests. It prints
// {"port": N} as the first line on standard output and then reads commands,
// one a line:
//   answer <METHOD> <path> <status> <delay ms> [<JSON body>]
//       the endpoint's next answers (until the next "answer" for it);
//   requests
//       prints every request received so far as one JSON array line.
// The end of the input stops it.

#include <iostream>
#include <sstream>
#include <string>

#include "cloud_standin.h"

namespace {

nlohmann::json requestsJson(const std::vector<lumra::fakes::RecordedRequest>& requests) {
    auto out = nlohmann::json::array();
    for (const auto& request : requests) {
        auto headers = nlohmann::json::object();
        for (const auto& [name, value] : request.headers) headers[name] = value;
        auto query = nlohmann::json::object();
        for (const auto& [name, value] : request.query) query[name] = value;
        out.push_back({{"method", request.method},
                       {"path", request.path},
                       {"query", query},
                       {"headers", headers},
                       {"body", request.body}});
    }
    return out;
}

}  // namespace

int main() {
    lumra::fakes::CloudStandIn standIn;
    const auto started = standIn.start();
    if (!started.ok()) {
        std::cerr << started.error() << '\n';
        return 1;
    }
    std::cout << nlohmann::json{{"port", standIn.port()}}.dump() << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "answer") {
            std::string method, path;
            int status = 0;
            long delayMs = -1;
            words >> method >> path >> status >> delayMs;
            std::string body;
            std::getline(words >> std::ws, body);
            if (!words.eof() || method.empty() || path.empty() || status < 100 || delayMs < 0) {
                std::cerr << "cannot read: " << line << '\n';
                continue;
            }
            const bool isJson = nlohmann::json::accept(body);
            standIn.answer(method, path,
                           lumra::fakes::StandInOutcome{status, body, isJson ? "application/json" : "text/plain",
                                                        std::chrono::milliseconds(delayMs)});
        } else if (command == "requests") {
            std::cout << requestsJson(standIn.requests()).dump() << std::endl;
        } else {
            std::cerr << "unknown command: " << line << '\n';
        }
    }
    standIn.stop();
    return 0;
}

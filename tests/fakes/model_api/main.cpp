// Runs the model API fake as a program for end-to-end tests. It prints
// {"port": N} as the first line on standard output and stops when its
// standard input ends or when its lifetime (first argument, seconds, default
// 600) has passed, whichever comes first. A line "requests" on standard input
// is answered with one line: the bodies of the requests received so far, as
// a JSON array of strings, oldest first.

#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "model_api_fake.h"

int main(int argc, char** argv) {
    int lifetimeSeconds = 600;
    if (argc > 1) {
        const auto [end, error] = std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), lifetimeSeconds);
        if (error != std::errc() || *end != '\0' || lifetimeSeconds <= 0) {
            std::cerr << "usage: lumra_model_api_fake [lifetime seconds > 0]\n";
            return 2;
        }
    }
    lumra::fakes::ModelApiFake fake;
    if (const auto started = fake.start(); !started.ok()) {
        std::cerr << started.error() << '\n';
        return 1;
    }
    std::cout << nlohmann::json{{"port", fake.port()}}.dump() << std::endl;

    std::mutex mutex;
    std::condition_variable inputEnded;
    bool ended = false;
    // The reader may still be blocked in getline when the lifetime ends; the
    // process exit takes it down.
    std::thread([&] {
        for (std::string line; std::getline(std::cin, line);)
            if (line == "requests")
                std::cout << nlohmann::json(fake.requestBodies()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                          << std::endl;
        std::lock_guard lock(mutex);
        ended = true;
        inputEnded.notify_all();
    }).detach();
    {
        std::unique_lock lock(mutex);
        inputEnded.wait_for(lock, std::chrono::seconds(lifetimeSeconds), [&] { return ended; });
    }
    fake.stop();
    std::_Exit(0);
}

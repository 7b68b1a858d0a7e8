// Stands in for the desktop behind the real edit server, so that a browser
// test can drive the panel page end to end. It starts the server, opens one
// panel and prints {"port", "sid"} as the first line on standard output, then
// every "lumra-web-edit" event as one JSON line. Each input line
// "ack <id> <status>" answers a note; the end of the input stops it.

#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "host/editserver/edit_server.h"

int main(int argc, char** argv) {
    const std::string project = argc > 1 ? argv[1] : "/home/user/LumraProjects/demo";
    std::mutex output;
    const auto print = [&output](const nlohmann::json& line) {
        std::lock_guard lock(output);
        std::cout << line.dump() << std::endl;
    };

    lumra::host::EditServer server;
    const auto started = server.start([&print](const nlohmann::json& event) {
        print(event);
        return true;
    });
    if (!started.ok()) {
        std::cerr << started.error() << '\n';
        return 1;
    }
    print({{"port", *server.port()}, {"sid", *server.openPanel(project)}});

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command, id, status;
        words >> command >> id >> status;
        if (command == "ack") server.acknowledge(id, status);
        else std::cerr << "unknown command: " << line << '\n';
    }
    server.stop();
    return 0;
}

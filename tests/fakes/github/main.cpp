// Runs the GitHub stand-in as a program for end-to-end tests:
//   lumra_github_standin
// It prints {"origin"} ("http://127.0.0.1:<port>", the API's and the web's)
// as the first line on standard output and then reads commands, one a line:
//   token <token>            the one token accepted from now on;
//   login <JSON>             the login GET /user answers (null: none);
//   fail-user <status>       GET /user answers this status (0: its own);
//   fail-create <status>     POST /user/repos answers this status (0: its own);
//   repo <name> private|public
//                            a repository the account already has;
//   hold / release           pushes wait / go on;
//   held                     prints {"held": <pushes waiting>};
//   bare <name>              prints {"path"} of the repository's bare folder;
//   requests                 prints every request line so far as a JSON array.
// The end of the input stops it.

#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "github_standin.h"

int main() {
    lumra::fakes::GitHubStandIn standIn;
    std::cout << nlohmann::json{{"origin", standIn.origin()}}.dump() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command, argument;
        words >> command;
        std::getline(words >> std::ws, argument);
        if (command == "token") standIn.setToken(argument);
        else if (command == "login") {
            const auto login = nlohmann::json::parse(argument, nullptr, false);
            standIn.setLogin(login.is_string() ? std::optional(login.get<std::string>()) : std::nullopt);
        } else if (command == "fail-user") standIn.failUser(std::stoi(argument));
        else if (command == "fail-create") standIn.failCreate(std::stoi(argument));
        else if (command == "repo") {
            const auto space = argument.find(' ');
            standIn.addRepository(argument.substr(0, space), argument.substr(space + 1) == "private");
        } else if (command == "hold") standIn.holdPushes();
        else if (command == "release") standIn.releasePushes();
        else if (command == "held") std::cout << nlohmann::json{{"held", standIn.pushesHeld()}}.dump() << std::endl;
        else if (command == "bare")
            std::cout << nlohmann::json{{"path", standIn.bareRepository(argument).string()}}.dump() << std::endl;
        else if (command == "requests") std::cout << nlohmann::json(standIn.requests()).dump() << std::endl;
        else std::cerr << "lumra_github_standin: unknown command " << command << std::endl;
    }
}

// Runs the cloud stand-in as a program for end-to-end tests:
//   lumra_cloud_standin [--model-api <url>] [--hosting-domain <domain>]
// With --model-api it relays every request under /api/v1/ to the model API
// at <url> ("http://127.0.0.1:<port>"); --hosting-domain names the domain the
// published sites live under (default "localhost"). It prints
// {"port", "httpsPort", "hostingDomain", "certificate", "spki"} as the first
// line on standard output (the HTTPS port of the published sites, the PEM
// path of their certificate and the base64 SHA-256 of its public key) and
// then reads commands, one a line:
//   answer <METHOD> <path> <status> <delay ms> [<JSON body>]
//       the endpoint's next answers (until the next "answer" for it);
//   answer-first <METHOD> <path> <JSON list of {"status", "body", "text", "delayMs"}>
//       answers used once each before the endpoint's own ("body" is any JSON
//       value, sent as JSON, "text" a body sent as it is, e.g. one that is no
//       JSON; without either the answer is empty);
//   requests
//       prints every request received so far as one JSON array line;
//   drop-backend {"clientId"}
//       drops the product's backend; prints {"ok": true} or {"error"};
//   queue-note {"clientId", "kind", "text"}
//       queues a note from the phone; prints {"id"};
//   query {"clientId", "sql"}
//       runs SQL in the product's backend; prints {"rows": [...]} or {"error"};
//   revenue {"clientId", "revenue"}
//       what the product's metrics report as revenue from now on (null:
//       none); prints {"ok": true} or {"error"} (no backend);
//   deploy-warnings {"clientId", "warnings": [...], "verify": [...], "verifyDelayMs"}
//       what the product's next successful publish reports, and the answer
//       (and its delay) of the verification after it; prints {"ok": true};
//   secrets {"clientId"}
//       prints {"secrets": {name: value}} the product saved;
//   payments {"clientId"}
//       prints {"payments": {...}} (null when none) the product configured;
//   functions {"clientId"}
//       prints {"functions": [...]} of the product's last edge-function deploy;
//   settle-domain {"clientId", "status", "afterReads"}
//       after that many more reads the product's custom domain has that
//       status; prints {"ok": true}.
// The end of the input stops it.

#include <iostream>
#include <sstream>
#include <string>

#include "cloud_standin.h"
#include "standin_hosting.h"

namespace {

using lumra::fakes::CloudStandIn;
using lumra::fakes::StandInOutcome;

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

StandInOutcome outcomeOf(int status, std::string body, long delayMs) {
    const bool isJson = nlohmann::json::accept(body);
    return StandInOutcome{status, std::move(body), isJson ? "application/json" : "text/plain",
                          std::chrono::milliseconds(delayMs)};
}

bool readAnswer(std::istringstream& words, CloudStandIn& standIn) {
    std::string method, path;
    int status = 0;
    long delayMs = -1;
    words >> method >> path >> status >> delayMs;
    std::string body;
    std::getline(words >> std::ws, body);
    if (!words.eof() || method.empty() || path.empty() || status < 100 || delayMs < 0) return false;
    standIn.answer(method, path, outcomeOf(status, std::move(body), delayMs));
    return true;
}

bool readAnswerFirst(std::istringstream& words, CloudStandIn& standIn) {
    std::string method, path, list;
    words >> method >> path;
    std::getline(words >> std::ws, list);
    const auto answers = nlohmann::json::parse(list, nullptr, false);
    if (method.empty() || path.empty() || !answers.is_array()) return false;
    std::vector<StandInOutcome> outcomes;
    for (const auto& each : answers) {
        if (!each.is_object() || !each.contains("status") || !each["status"].is_number_integer()) return false;
        const bool raw = each.contains("text") && each["text"].is_string();
        const std::string body = raw ? each["text"].get<std::string>() : each.contains("body") ? each["body"].dump() : "";
        outcomes.push_back(outcomeOf(each["status"].get<int>(), body, each.value("delayMs", 0L)));
    }
    standIn.answerFirst(method, path, std::move(outcomes));
    return true;
}

// The rest of the line as a JSON object with the given string members, or null.
nlohmann::json readArguments(std::istringstream& words, std::initializer_list<const char*> names) {
    std::string text;
    std::getline(words >> std::ws, text);
    const auto arguments = nlohmann::json::parse(text, nullptr, false);
    if (!arguments.is_object()) return nullptr;
    for (const char* name : names)
        if (!arguments.contains(name) || !arguments[name].is_string()) return nullptr;
    return arguments;
}

// Commands that answer print exactly one line, an error included.
nlohmann::json backendCommand(const std::string& command, std::istringstream& words, CloudStandIn& standIn) {
    if (command == "drop-backend") {
        const auto arguments = readArguments(words, {"clientId"});
        if (arguments.is_null()) return {{"error", "drop-backend needs {\"clientId\"}"}};
        const auto dropped = standIn.dropBackend(arguments["clientId"]);
        return dropped.ok() ? nlohmann::json{{"ok", true}} : nlohmann::json{{"error", dropped.error()}};
    }
    if (command == "queue-note") {
        const auto arguments = readArguments(words, {"clientId", "kind", "text"});
        if (arguments.is_null()) return {{"error", "queue-note needs {\"clientId\", \"kind\", \"text\"}"}};
        return {{"id", standIn.queueNote(arguments["clientId"], arguments["kind"], arguments["text"])}};
    }
    if (command == "revenue") {
        const auto arguments = readArguments(words, {"clientId"});
        if (arguments.is_null() || !arguments.contains("revenue"))
            return {{"error", "revenue needs {\"clientId\", \"revenue\"}"}};
        const auto reported = standIn.reportRevenue(arguments["clientId"], arguments["revenue"]);
        return reported.ok() ? nlohmann::json{{"ok", true}} : nlohmann::json{{"error", reported.error()}};
    }
    const auto arguments = readArguments(words, {"clientId", "sql"});
    if (arguments.is_null()) return {{"error", "query needs {\"clientId\", \"sql\"}"}};
    const auto rows = standIn.query(arguments["clientId"], arguments["sql"]);
    return rows.ok() ? nlohmann::json{{"rows", rows.value()}} : nlohmann::json{{"error", rows.error()}};
}

nlohmann::json publishingCommand(const std::string& command, std::istringstream& words, CloudStandIn& standIn) {
    const auto arguments = readArguments(words, {"clientId"});
    if (arguments.is_null()) return {{"error", command + " needs {\"clientId\", ...}"}};
    const std::string clientId = arguments["clientId"];
    if (command == "secrets") return {{"secrets", standIn.secrets(clientId)}};
    if (command == "payments") return {{"payments", standIn.payments(clientId)}};
    if (command == "functions") return {{"functions", standIn.functions(clientId)}};
    if (command == "settle-domain") {
        const auto& afterReads = arguments.contains("afterReads") ? arguments["afterReads"] : nlohmann::json(0);
        if (!arguments.contains("status") || !arguments["status"].is_string() || !afterReads.is_number_integer())
            return {{"error", "settle-domain needs {\"clientId\", \"status\", \"afterReads\"}"}};
        standIn.settleDomain(clientId, arguments["status"], afterReads.get<int>());
        return {{"ok", true}};
    }
    lumra::fakes::PublishReport report;
    const auto list = [&](const char* name) {
        return arguments.contains(name) ? arguments[name] : nlohmann::json::array();
    };
    report.warnings = list("warnings");
    report.verify = list("verify");
    const auto& delayMs = arguments.contains("verifyDelayMs") ? arguments["verifyDelayMs"] : nlohmann::json(0);
    const long delay = delayMs.is_number_integer() ? delayMs.get<long>() : -1;
    if (!report.warnings.is_array() || !report.verify.is_array() || delay < 0)
        return {{"error", "deploy-warnings needs lists of warnings and verify and a delay of 0 or more"}};
    report.verifyDelay = std::chrono::milliseconds(delay);
    standIn.reportNextPublish(clientId, std::move(report));
    return {{"ok", true}};
}

}  // namespace

int main(int argc, char** argv) {
    std::string modelApi;
    std::string hostingDomain = "localhost";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--model-api" && i + 1 < argc) {
            modelApi = argv[++i];
        } else if (argument == "--hosting-domain" && i + 1 < argc) {
            hostingDomain = argv[++i];
        } else {
            std::cerr << "usage: lumra_cloud_standin [--model-api <url>] [--hosting-domain <domain>]\n";
            return 2;
        }
    }
    CloudStandIn standIn(hostingDomain);
    if (!modelApi.empty()) standIn.forwardModelApi(modelApi);
    const auto started = standIn.start();
    if (!started.ok()) {
        std::cerr << started.error() << '\n';
        return 1;
    }
    std::cout << nlohmann::json{{"port", standIn.port()},
                                {"httpsPort", standIn.httpsPort()},
                                {"hostingDomain", standIn.hostingDomain()},
                                {"certificate", standIn.certificatePath()},
                                {"spki", standIn.certificateSpki()}}
                     .dump()
              << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "answer") {
            if (!readAnswer(words, standIn)) std::cerr << "cannot read: " << line << '\n';
        } else if (command == "answer-first") {
            if (!readAnswerFirst(words, standIn)) std::cerr << "cannot read: " << line << '\n';
        } else if (command == "requests") {
            std::cout << requestsJson(standIn.requests()).dump() << std::endl;
        } else if (command == "drop-backend" || command == "queue-note" || command == "query" ||
                   command == "revenue") {
            std::cout << backendCommand(command, words, standIn).dump() << std::endl;
        } else if (command == "deploy-warnings" || command == "secrets" || command == "payments" ||
                   command == "functions" || command == "settle-domain") {
            std::cout << publishingCommand(command, words, standIn).dump() << std::endl;
        } else {
            std::cerr << "unknown command: " << line << '\n';
        }
    }
    standIn.stop();
    return 0;
}

// Feeds arbitrary requests to the edit server's request handling and checks
// what must hold whatever arrives: every answer is one of the server's own,
// a note reaches the desktop only with the right host, origin, token and
// panel, cut and trimmed, and nothing stays pending afterwards.
//
// Input: the method, the request target and "Name: value" header lines, each
// ending in "\n", then an empty line and the body.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "host/editserver/edit_service.h"
#include "host/editserver/note_status.h"
#include "host/editserver/note_text.h"

namespace {

using lumra::host::EditRequest;
using lumra::host::EditResponse;
using lumra::host::EditService;
using Json = nlohmann::json;

constexpr std::uint16_t kPort = 4321;
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kSid(48, 'c');
const std::string kProject = "/home/u/LumraProjects/app";

void require(bool condition) {
    if (!condition) std::abort();
}

// Time jumps to the deadline at once, so a note nobody answers times out
// without the fuzzer waiting 25 seconds.
class ImpatientClock final : public lumra::Clock {
public:
    TimePoint now() const override { return {}; }
    bool waitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, TimePoint,
                   const std::function<bool()>& ready) const override {
        return ready();
    }
};

std::string_view nextLine(std::string_view& input) {
    const auto end = input.find('\n');
    const auto line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

EditRequest parse(std::string_view input) {
    EditRequest request;
    request.method = nextLine(input);
    request.target = nextLine(input);
    while (!input.empty()) {
        const auto line = nextLine(input);
        if (line.empty()) break;
        const auto colon = line.find(':');
        auto value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    request.body = input;
    return request;
}

std::optional<std::string> header(const EditRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size(); ++i) same &= std::tolower(key[i]) == std::tolower(name[i]);
        if (same) return value;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ImpatientClock clock;
    lumra::host::PanelRegistry panels;
    lumra::host::PendingNotes pending;
    panels.add(kSid, kProject);

    std::optional<Json> event;
    // The desktop answers with the note's first word when it is a status
    // word, stays silent for "~" and cannot be reached for "!".
    auto sink = [&](const Json& e) {
        const auto note = e.at("note").get<std::string>();
        if (note.starts_with("!")) return false;
        event = e;
        if (!note.starts_with("~")) pending.answer(e.at("id"), note.substr(0, note.find(' ')));
        return true;
    };
    unsigned next = 0;
    auto ids = [&next]() -> std::optional<std::string> {
        std::string id = std::to_string(++next);
        return std::string(48 - id.size(), '0') + id;
    };
    EditService service(kToken, kPort, {panels, pending, sink, clock, ids});

    const auto request = parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const EditResponse response = service.handle(request);

    const auto host = header(request, "Host");
    const bool ownHost = host == "127.0.0.1:4321" || host == "localhost:4321";
    if (!ownHost) require(response.status == 403 && response.body == "forbidden");

    if (response.contentType == "text/html; charset=utf-8") {
        require(ownHost && request.method == "GET" && response.status == 200);
        require(response.body.find("__LUMRA_") == std::string::npos);
    } else if (response.contentType == "application/json; charset=utf-8") {
        require(ownHost && request.method == "POST");
        const auto body = Json::parse(response.body);
        const auto word = body.at("status").get<std::string>();
        require(body.size() == 1 && lumra::host::noteStatusCode(word) == response.status);
    } else {
        require(response.contentType == "text/plain; charset=utf-8");
        require(response.status == 403 || response.status == 404);
    }

    if (event) {
        require(ownHost);
        const auto origin = header(request, "Origin");
        require(!origin || *origin == "http://127.0.0.1:4321");
        const auto sent = Json::parse(std::string_view(request.body).substr(0, lumra::host::kMaxEditBodyBytes), nullptr, false);
        require(sent.is_object() && sent.value("token", Json()) == kToken);
        const auto note = event->at("note").get<std::string>();
        require(!note.empty() && lumra::isValidUtf8(note) && lumra::host::trimmedNote(note) == note);
        require(event->at("project") == kProject);
        require(!pending.answer(event->at("id"), "accepted"));
    }
    return 0;
}

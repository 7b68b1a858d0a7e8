#include "host/editserver/edit_service.h"

#include <optional>
#include <string_view>

#include "common/ascii_case.h"
#include "common/utf8.h"
#include "host/editserver/note_status.h"
#include "host/editserver/note_text.h"
#include "host/editserver/overlay_page.h"

namespace lumra::host {
namespace {

using Json = nlohmann::json;

std::optional<std::string_view> header(const EditRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers)
        if (equalsIgnoringAsciiCase(key, name)) return value;
    return std::nullopt;
}

// Compares in time that does not depend on where the first difference is, so
// the token cannot be guessed one digit at a time.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

EditResponse plain(int status, std::string body) {
    return {status, "text/plain; charset=utf-8", std::move(body)};
}

EditResponse noteAnswer(const std::string& status) {
    const auto code = noteStatusCode(status);
    const std::string word = code ? status : "unknown";
    return {code.value_or(500), "application/json; charset=utf-8", Json{{"status", word}}.dump()};
}

// Gives the in-flight place back when a note's handling ends, however it ends.
class InFlightPlace {
public:
    explicit InFlightPlace(std::atomic<int>& count) : count_(count) {}
    ~InFlightPlace() { count_.fetch_sub(1); }
    InFlightPlace(const InFlightPlace&) = delete;
    InFlightPlace& operator=(const InFlightPlace&) = delete;

private:
    std::atomic<int>& count_;
};

}  // namespace

EditService::EditService(std::string token, std::uint16_t port, Parts parts)
    : token_(std::move(token)),
      hostByAddress_("127.0.0.1:" + std::to_string(port)),
      hostByName_("localhost:" + std::to_string(port)),
      origin_("http://127.0.0.1:" + std::to_string(port)),
      parts_(std::move(parts)) {}

EditResponse EditService::handle(const EditRequest& request) {
    // Pages of other sites can reach this port through a name of their own
    // that resolves to the loopback address; they never carry our host.
    const auto host = header(request, "Host");
    if (!host || (*host != hostByAddress_ && *host != hostByName_)) return plain(403, "forbidden");

    const std::string_view target = request.target;
    const auto question = target.find('?');
    const auto path = target.substr(0, question);
    const auto query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);

    if (request.method == "GET" && path == "/overlay")
        return {200, "text/html; charset=utf-8", overlayPage(token_, query)};
    if (request.method == "POST" && path == "/edit") {
        if (inFlight_.fetch_add(1) >= kMaxNotesInFlight) {
            inFlight_.fetch_sub(1);
            return noteAnswer("busy_server");
        }
        InFlightPlace place(inFlight_);
        return handleNote(request);
    }
    return plain(404, "not found");
}

bool EditService::hasToken(const Json& body) const {
    if (!body.is_object()) return false;
    const auto token = body.find("token");
    return token != body.end() && token->is_string() && sameSecret(token->get_ref<const std::string&>(), token_);
}

EditResponse EditService::handleNote(const EditRequest& request) {
    const auto origin = header(request, "Origin");
    const bool originAccepted = !origin || *origin == origin_;

    const auto bytes = std::string_view(request.body).substr(0, kMaxEditBodyBytes);
    const Json body = isValidUtf8(bytes) ? Json::parse(bytes, nullptr, false) : Json();
    if (!originAccepted || !hasToken(body)) return noteAnswer("forbidden");

    const auto noteMember = body.find("note");
    const std::string note =
        noteMember != body.end() && noteMember->is_string() ? trimmedNote(noteMember->get_ref<const std::string&>()) : "";
    if (note.empty()) return noteAnswer("empty");

    const auto sidMember = body.find("sid");
    const std::string sid = sidMember != body.end() && sidMember->is_string() ? sidMember->get<std::string>() : "";
    const auto project = parts_.panels.projectOf(sid);
    if (!project) return noteAnswer("stale_panel");

    const auto id = parts_.ids();
    if (!id) return noteAnswer("unknown");
    const auto slot = parts_.pending.open(*id);
    if (!slot) return noteAnswer("unknown");

    // The desktop's time to answer starts with the hand-over.
    const auto deadline = parts_.clock.now() + kReplyTimeout;
    if (!parts_.sink || !parts_.sink(Json{{"id", *id}, {"note", note}, {"project", *project}})) {
        parts_.pending.remove(*id);
        return noteAnswer("no_desktop");
    }

    slot->waitUntil(parts_.clock, deadline);
    // Once removed, no acknowledgement can reach the slot any more, so what
    // it holds now is final.
    parts_.pending.remove(*id);
    const auto status = slot->status();
    return noteAnswer(status ? *status : "timeout");
}

}  // namespace lumra::host

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "common/clock.h"
#include "host/editserver/edit_exchange.h"
#include "host/editserver/hex_id.h"
#include "host/editserver/panel_registry.h"
#include "host/editserver/pending_notes.h"

namespace lumra::host {

// Hands one note to the desktop as the payload of the host event
// "lumra-web-edit" ({id, note, project}); false when it could not be handed
// over. Called on a server thread.
using EditEventSink = std::function<bool(const nlohmann::json& event)>;

// The edit server's answers, without any socket: checks each request, serves
// the panel page and carries notes to the desktop and its answers back.
class EditService {
public:
    static constexpr int kMaxNotesInFlight = 4;
    static constexpr std::chrono::seconds kReplyTimeout{25};

    struct Parts {
        PanelRegistry& panels;
        PendingNotes& pending;
        EditEventSink sink;
        const Clock& clock;
        IdSource ids;
    };

    // `token` is the secret the panel page carries; `port` the port the server
    // listens on, which the Host and Origin checks expect.
    EditService(std::string token, std::uint16_t port, Parts parts);

    // Safe to call from several threads at once. A note blocks the calling
    // thread until the desktop answers or kReplyTimeout passes.
    EditResponse handle(const EditRequest& request);

private:
    EditResponse handleNote(const EditRequest& request);
    bool hasToken(const nlohmann::json& body) const;

    const std::string token_;
    const std::string hostByAddress_;
    const std::string hostByName_;
    const std::string origin_;
    Parts parts_;
    std::atomic<int> inFlight_{0};
};

}  // namespace lumra::host

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/result.h"
#include "host/editserver/edit_service.h"
#include "host/editserver/hex_id.h"
#include "host/editserver/panel_registry.h"
#include "host/editserver/pending_notes.h"

namespace lumra::host {

// The local web edit server: an HTTP server on 127.0.0.1 that serves the edit
// panel page and carries the panel's notes to the desktop. Panels can be
// opened and notes acknowledged whether or not the server runs.
class EditServer {
public:
    explicit EditServer(const Clock& clock = steadyClock(), IdSource ids = newHexId);
    ~EditServer();
    EditServer(const EditServer&) = delete;
    EditServer& operator=(const EditServer&) = delete;

    // Makes the token, listens on a free loopback port and starts serving;
    // notes reach the desktop through `sink`. On failure the server stays off
    // and the error says why. Only the first call can succeed.
    Status start(EditEventSink sink);
    // Stops serving; notes still waiting are answered "no_desktop" at once.
    void stop();

    // The port while the server runs (web_edit_port).
    std::optional<std::uint16_t> port() const;
    // Registers a panel for `projectDir` and answers its identity, or none
    // when no random value could be obtained (web_edit_open).
    std::optional<std::string> openPanel(std::string projectDir);
    // Hands the desktop's `status` to the note `id` if it still waits
    // (web_edit_ack); false when it does not.
    bool acknowledge(const std::string& id, std::string status);

private:
    struct Listener;

    const Clock& clock_;
    IdSource ids_;
    PanelRegistry panels_;
    PendingNotes pending_;
    std::unique_ptr<Listener> listener_;
    std::atomic<std::uint16_t> port_{0};
};

}  // namespace lumra::host

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/store.h"
#include "app/foundation/subscription.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/changes/change_outcome.h"
#include "app/product/webedit/web_edit_state.h"
#include "app/product/webedit/web_edit_status.h"
#include "common/clock.h"
#include "common/result.h"

namespace lumra::app {

// The same note text does not start a second run within this time.
inline constexpr std::chrono::milliseconds kDuplicateNoteWindow{600'000};
// Address questions the view may still answer; an older one is forgotten.
inline constexpr std::size_t kMaxAddressQuestions = 4;

// What the web edit flow reaches outside itself. Everything outlives it.
struct WebEditPorts {
    PipelineStore& pipeline;
    // Whether a change request is in its preflight right now.
    std::function<bool()> changePreflightRunning;
    // Hands the edit server the status of its waiting note `id`; a failure
    // is the server's to handle (it times the note out).
    std::function<void(const std::string& id, WebEditStatus status)> acknowledge;
    // Whether a request asks to move the product's published address.
    std::function<bool(const std::string& request)> isAddressChange;
    // Starts a change request and answers its outcome once the preflight
    // has decided; the change goes on without the caller.
    std::function<ChangeOutcome(const std::string& request)> startChange;
    // The published product's host name, empty while it is not published.
    std::function<std::string()> liveHost;
    // Starts the open product's preview without waiting for it.
    std::function<void()> startPreview;
    // Opens an address in the default browser.
    std::function<Status(const std::string& url)> openInBrowser;
    const Clock& clock = steadyClock();
};

// A note as the edit server hands it over; a missing field is empty.
struct WebEditNote {
    std::string id;
    std::string note;
    std::string project;
};

// A note that asks to move the published address: the view asks the user,
// naming the live host, and answers with the ticket.
struct AddressQuestion {
    std::uint64_t ticket = 0;
    std::string host;
};

// The desktop's side of editing the product in the browser: opens the
// running product there (starting its preview first when needed) and
// decides every note the edit panel sends. A note runs exactly like a change
// typed into the change box; it is refused, never queued, while anything
// runs, and the edit server hears the decision as soon as the change's
// preflight has made it, well before the server stops waiting.
class WebEditNotes {
public:
    explicit WebEditNotes(WebEditPorts ports);
    ~WebEditNotes();
    WebEditNotes(const WebEditNotes&) = delete;
    WebEditNotes& operator=(const WebEditNotes&) = delete;

    // The view's "webEdit" store.
    Store<WebEditState>& store();

    // Decides one note and acknowledges it (not when its id is empty).
    // Blocks while a change's preflight decides. An address change is
    // acknowledged "needs_confirm" at once and answered with the question
    // the view puts to the user; nothing else waits for the view.
    std::optional<AddressQuestion> receive(const WebEditNote& note);

    // The user's answer to an address question: declined, nothing runs
    // (Cancelled); applied, the change starts like any other. The edit
    // server is not told again. An unknown or already answered ticket is an
    // error.
    Result<ChangeOutcome> confirm(std::uint64_t ticket, bool apply);

    // The product tab's button: opens the running preview's address, or
    // starts the preview and opens it once it runs.
    void openInBrowser();

    // The program is ending: the pipeline is no longer watched.
    void stopWatching();

private:
    struct Core;
    std::shared_ptr<Core> core_;
    Subscription watch_;
};

}  // namespace lumra::app

/*
 * Decides notes sent from the browser and opens the product there. receive runs a note through its
 * checks and then either starts the change or stores its text under a ticket, which confirm later
 * redeems. openInBrowser opens a running preview directly; otherwise it leaves a pending flag in
 * the store that follow acts on when the pipeline reports the preview running. The displayed line
 * and the flag live in the store, the tickets and last started note behind the mutex.
 */
#include "app/product/webedit/web_edit_notes.h"

#include <map>
#include <mutex>
#include <utility>

#include "app/workspace/unicode_text.h"

namespace lumra::app {

struct WebEditNotes::Core {
    struct StartedNote {
        std::string text;
        Clock::TimePoint at;
    };

    // Starts from the pipeline's present state, so the first notification is not mistaken for a
    // change of product or status.
    explicit Core(WebEditPorts portsIn) : ports(std::move(portsIn)) {
        const auto state = ports.pipeline.get();
        seenStatus = state.previewStatus;
        seenProject = state.projectDir;
    }

    const WebEditPorts ports;
    Store<WebEditState> store;

    // Guards the fields below. It is released before a change is started, the live host is asked
    // or the store is updated, so a slow call does not hold up the others.
    std::mutex mutex;
    std::optional<StartedNote> lastStarted;  // kept across products
    std::map<std::uint64_t, std::string> questions;  // ticket -> the note's text
    std::uint64_t nextTicket = 1;
    // What the pipeline showed last, so its changes are acted on once.
    PreviewStatus seenStatus = PreviewStatus::Idle;
    std::optional<std::string> seenProject;

    void show(std::optional<WebEditLine> line) {
        store.update([line](WebEditState& state) { state.line = line; });
    }

    void acknowledge(const std::string& id, WebEditStatus status) const {
        if (!id.empty() && ports.acknowledge) ports.acknowledge(id, status);
    }

    // Compares with the last started note only: after A, B, a second A runs even within the
    // window. The limit is exclusive, so the same text passes again at exactly 600,000 ms.
    bool isDuplicate(const std::string& text) {
        std::lock_guard lock(mutex);
        return lastStarted && lastStarted->text == text && ports.clock.now() - lastStarted->at < kDuplicateNoteWindow;
    }

    ChangeOutcome start(const std::string& text) {
        const auto outcome = ports.startChange(text);
        // Only a started change is remembered, so a note that met a busy or failed preflight can
        // be sent again at once. The window counts from the end of the preflight.
        if (outcome == ChangeOutcome::Started) {
            std::lock_guard lock(mutex);
            lastStarted = StartedNote{text, ports.clock.now()};
        }
        return outcome;
    }

    AddressQuestion ask(std::string text) {
        std::uint64_t ticket = 0;
        {
            std::lock_guard lock(mutex);
            // Tickets grow and the map is ordered, so the first entry is the oldest. With tickets
            // 1 to 4 waiting, the fifth question removes 1, and answering 1 then fails.
            if (questions.size() >= kMaxAddressQuestions) questions.erase(questions.begin());
            ticket = nextTicket++;
            questions.emplace(ticket, std::move(text));
        }
        return {ticket, ports.liveHost ? ports.liveHost() : std::string()};
    }

    // Reads and clears the flag in one update, so when two callers race only one sees true and the
    // browser opens once.
    bool takePending() {
        return store.update([](WebEditState& state) { return std::exchange(state.openPending, false); });
    }

    // Needs `previewUrl` to be set. The missing-editor line is shown first and gives way to
    // OpenFailed when the browser cannot be opened.
    void open(const PipelineState& state) {
        show(state.previewHasEditor ? std::nullopt : std::optional(WebEditLine::NoEditor));
        if (!ports.openInBrowser || !ports.openInBrowser(*state.previewUrl).ok()) show(WebEditLine::OpenFailed);
    }

    void openIfPending(const PipelineState& state) {
        // Checked before the flag is taken, since taking clears it: a preview that runs but has no
        // address yet leaves the request waiting.
        if (state.previewStatus != PreviewStatus::Running || !state.previewUrl) return;
        if (takePending()) open(state);
    }

    void follow(const PipelineState& state) {
        bool statusChanged = false;
        bool productChanged = false;
        {
            std::lock_guard lock(mutex);
            statusChanged = std::exchange(seenStatus, state.previewStatus) != state.previewStatus;
            productChanged = std::exchange(seenProject, state.projectDir) != state.projectDir;
        }
        // A line about another product says nothing about this one.
        if (productChanged) show(std::nullopt);
        if (statusChanged) {
            // Removes the starting line. This has to precede openIfPending, whose own line would
            // otherwise be wiped.
            if (state.previewStatus == PreviewStatus::Running) show(std::nullopt);
            // The failure is shown only if an opening was waiting for this preview.
            if (state.previewStatus == PreviewStatus::Error && takePending()) show(WebEditLine::StartFailed);
            // Only a change to Idle cancels the waiting opening. A notification that arrives while
            // the preview has yet to leave Idle must not cancel a request just made.
            if (state.previewStatus == PreviewStatus::Idle) takePending();
        }
        // Runs on every notification, not just on a status change, because the address may arrive
        // after the status.
        openIfPending(state);
    }
};

WebEditNotes::WebEditNotes(WebEditPorts ports) : core_(std::make_shared<Core>(std::move(ports))) {
    // The weak pointer keeps the subscription from prolonging the core's life; a notification
    // after its end does nothing.
    watch_ = core_->ports.pipeline.subscribe([weak = std::weak_ptr<Core>(core_)](const PipelineState& state) {
        if (const auto core = weak.lock()) core->follow(state);
    });
}

WebEditNotes::~WebEditNotes() = default;

Store<WebEditState>& WebEditNotes::store() { return core_->store; }

std::optional<AddressQuestion> WebEditNotes::receive(const WebEditNote& incoming) {
    Core& core = *core_;
    const std::string text = trimmed(incoming.note);
    // Without a line, as for empty and repeated notes, the line already on the desktop stays.
    const auto refuse = [&](WebEditStatus status, std::optional<WebEditLine> line) -> std::optional<AddressQuestion> {
        if (line) core.show(line);
        core.acknowledge(incoming.id, status);
        return std::nullopt;
    };
    if (text.empty()) return refuse(WebEditStatus::Empty, std::nullopt);
    const auto state = core.ports.pipeline.get();
    // A note is never applied to a product other than the one it was
    // written about.
    if (!state.projectDir || state.projectDir->empty() || incoming.project != *state.projectDir)
        return refuse(WebEditStatus::WrongProject, WebEditLine::WrongProject);
    // An early answer only: another change can still begin after this check, and the outcome of
    // start then decides.
    if (blocksChanges(state) || (core.ports.changePreflightRunning && core.ports.changePreflightRunning()))
        return refuse(WebEditStatus::Busy, WebEditLine::Busy);
    if (core.isDuplicate(text)) return refuse(WebEditStatus::Duplicate, std::nullopt);

    core.show(std::nullopt);
    if (core.ports.isAddressChange && core.ports.isAddressChange(text)) {
        // The panel tells the user to answer on the desktop; the edit
        // server does not wait for that answer.
        core.acknowledge(incoming.id, WebEditStatus::NeedsConfirm);
        return core.ask(text);
    }
    core.acknowledge(incoming.id, webEditStatusFor(core.start(text)));
    return std::nullopt;
}

// The question is removed under the lock before anything runs, so two answers to one ticket start
// at most one change. Declining uses the ticket up as well. The text is not checked again for
// being a duplicate.
Result<ChangeOutcome> WebEditNotes::confirm(std::uint64_t ticket, bool apply) {
    Core& core = *core_;
    std::string text;
    {
        std::lock_guard lock(core.mutex);
        const auto found = core.questions.find(ticket);
        if (found == core.questions.end())
            return fail("no address question " + std::to_string(ticket) +
                        " waits for an answer: it was answered already or newer ones replaced it");
        text = std::move(found->second);
        core.questions.erase(found);
    }
    if (!apply) return ChangeOutcome::Cancelled;
    const auto outcome = core.start(text);
    // The panel already has its answer, so a change that did not start is
    // told on the desktop.
    if (outcome == ChangeOutcome::Busy) core.show(WebEditLine::Busy);
    // The remaining outcomes are left to the caller, who receives them as the result.
    if (outcome == ChangeOutcome::Error || outcome == ChangeOutcome::Invalid) core.show(WebEditLine::NotStarted);
    return outcome;
}

void WebEditNotes::openInBrowser() {
    Core& core = *core_;
    core.show(std::nullopt);
    const auto state = core.ports.pipeline.get();
    if (state.previewStatus == PreviewStatus::Running && state.previewUrl) return core.open(state);
    // The flag is set before the preview is started, so a notification that it runs already finds
    // the request. A running preview without an address also takes this path.
    core.store.update([](WebEditState& current) {
        current.openPending = true;
        current.line = WebEditLine::Starting;
    });
    if (core.ports.startPreview) core.ports.startPreview();
    // The preview may have come up between the look above and the flag.
    core.openIfPending(core.ports.pipeline.get());
}

void WebEditNotes::stopWatching() { watch_.reset(); }

}  // namespace lumra::app

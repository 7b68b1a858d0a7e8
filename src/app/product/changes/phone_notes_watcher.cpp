/*
 * Polls for one product's phone notes on a background thread, shows the plain ones in a store and
 * starts a change for a command note. The state sits in a shared core: a running poller keeps it
 * alive, while a change's late outcome looks whether it still exists. watch() raises a generation
 * number, and a poll carrying an older number writes nothing. The mutex guards the watched id, the
 * claimed ids and the pollers. It is released before a port is called, because a port may call
 * watch(), which takes it too.
 */
#include "app/product/changes/phone_notes_watcher.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

namespace lumra::app {

Json toJson(const PhoneNotesState& state) {
    Json notes = Json::array();
    for (const auto& note : state.notes) notes.push_back({{"id", note.id}, {"text", note.text}});
    return {{"notes", std::move(notes)}};
}

struct PhoneNotesWatcher::Core : std::enable_shared_from_this<Core> {
    // A polling thread and whether it has returned, so a stopped one is
    // joined only once that no longer waits for a request under way.
    struct Poller {
        // Shared with the thread's own function, which can still set it after this Poller has been
        // moved to another list.
        std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
        std::jthread thread;
    };

    Core(PhoneNotesPorts portsIn, const Clock& clockIn) : ports(std::move(portsIn)), clock(clockIn) {}

    const PhoneNotesPorts ports;
    const Clock& clock;
    Store<PhoneNotesState> store;
    // Moves on whenever the watched product changes; a poll of an earlier
    // product writes nothing.
    std::atomic<std::uint64_t> generation = 0;

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::string> watching;
    // Kept when the product changes, so a note settled earlier is neither shown nor started again
    // after switching back.
    std::set<std::string> handled;  // notes claimed for a change or dismissed here
    std::optional<Poller> poller;
    std::vector<Poller> stopped;  // asked to stop, not yet joined

    void run(std::stop_token stop, const std::string& clientId, std::uint64_t mine) {
        // Taking the mutex before notifying keeps a stop from slipping in between the wait's check
        // and its sleep, where the wake-up would be lost and the thread would sleep out the
        // interval.
        std::stop_callback wakeUp(stop, [this] {
            std::lock_guard lock(mutex);
            wake.notify_all();
        });
        while (!stop.stop_requested()) {
            // Measured from the start of the poll: a fetch of 5 s leaves a wait of 15 s out of the
            // 20, and one longer than 20 s leaves none.
            const auto next = clock.now() + kPhoneNotesPollInterval;
            poll(clientId, mine);
            std::unique_lock lock(mutex);
            clock.waitUntil(wake, lock, next, [&] { return stop.stop_requested(); });
        }
    }

    void poll(const std::string& clientId, std::uint64_t mine) {
        const std::vector<PhoneNote> notes = ports.fetch(clientId);
        std::vector<ShownPhoneNote> shown;
        {
            std::lock_guard lock(mutex);
            // The fetch ran without the lock, so the product may have changed: with `mine` 1 and
            // generation 2 these notes belong to the earlier product and are dropped.
            if (generation != mine) return;
            for (const auto& note : notes) {
                if (!note.command && !handled.contains(note.id)) shown.push_back({note.id, note.text});
            }
        }
        if (store.get().notes != shown) {
            store.update([&](PhoneNotesState& state) {
                // Checked again inside the update because watch() raises the generation before it
                // clears the store: an old poll either writes before the clearing or sees the new
                // number.
                if (generation == mine) state.notes = std::move(shown);
            });
        }

        if (std::none_of(notes.begin(), notes.end(), [](const PhoneNote& note) { return note.command; })) return;
        if (!ports.isDone()) return;
        const auto unclaimed = [&](const PhoneNote& note) { return note.command && !handled.contains(note.id); };
        const PhoneNote* command = nullptr;
        {
            std::lock_guard lock(mutex);
            if (generation != mine) return;
            // Takes one command per poll, in the order fetched; a second one waits for a later
            // poll.
            const auto first = std::find_if(notes.begin(), notes.end(), unclaimed);
            if (first == notes.end()) return;
            handled.insert(first->id);
            command = &*first;
        }
        ports.startChange(command->text,
                          [weak = weak_from_this(), noteId = command->id, clientId](ChangeOutcome outcome) {
                              if (const auto core = weak.lock()) core->settleCommand(noteId, clientId, outcome);
                          });
    }

    // A command note's change has passed or failed its preflight.
    void settleCommand(const std::string& noteId, const std::string& clientId, ChangeOutcome outcome) {
        switch (outcome) {
            case ChangeOutcome::Started:
                ports.markHandled(noteId);
                ports.reply(clientId, PhoneReply::Applied);
                return;
            case ChangeOutcome::AupBlocked:
                ports.markHandled(noteId);
                ports.reply(clientId, PhoneReply::Dismissed);
                return;
            // Dropping the claim makes the note eligible again: a later poll that finds it and a
            // finished product retries it.
            default: {
                std::lock_guard lock(mutex);
                handled.erase(noteId);
                return;
            }
        }
    }

    void dismissNote(const std::string& noteId, const std::optional<std::string>& clientId, PhoneReply reply) {
        {
            std::lock_guard lock(mutex);
            // Claimed before the store changes, so a poll that builds its list afterwards leaves
            // the note out even while the service still sends it.
            handled.insert(noteId);
        }
        store.update([&](PhoneNotesState& state) {
            std::erase_if(state.notes, [&](const ShownPhoneNote& note) { return note.id == noteId; });
        });
        ports.markHandled(noteId);
        if (clientId) ports.reply(*clientId, reply);
    }

    // Joins the stopped pollers that have returned; `all` waits for the rest
    // too. A poller is never joined from its own thread (a port may call
    // watch() from it): it is left to end on its own.
    void reap(bool all) {
        std::vector<Poller> joinable;
        {
            std::lock_guard lock(mutex);
            // Pollers to keep move to the front. With one finished among three and `all` false,
            // two stay and one is taken; with `all` true none stay.
            const auto ended = std::partition(stopped.begin(), stopped.end(), [&](const Poller& running) {
                return !all && !running.finished->load();
            });
            std::move(ended, stopped.end(), std::back_inserter(joinable));
            stopped.erase(ended, stopped.end());
        }
        for (auto& ended : joinable) {
            // A thread cannot join itself. The others are joined as `joinable` is destroyed on
            // return, with the mutex already free, since a poller needs it to finish.
            if (ended.thread.get_id() == std::this_thread::get_id()) ended.thread.detach();
        }
    }
};

PhoneNotesWatcher::PhoneNotesWatcher(PhoneNotesPorts ports, const Clock& clock)
    : core_(std::make_shared<Core>(std::move(ports), clock)) {}

PhoneNotesWatcher::~PhoneNotesWatcher() {
    watch(std::nullopt);
    core_->reap(true);
}

Store<PhoneNotesState>& PhoneNotesWatcher::store() { return core_->store; }

void PhoneNotesWatcher::watch(std::optional<std::string> clientId) {
    Core& core = *core_;
    bool changed = false;
    std::optional<std::uint64_t> startFor;
    // Asked outside the lock: the poller's stop callback takes it.
    std::optional<std::stop_source> superseded;
    {
        std::lock_guard lock(core.mutex);
        if (clientId != core.watching) {
            changed = true;
            core.watching = clientId;
            const auto mine = ++core.generation;
            if (core.poller) {
                superseded = core.poller->thread.get_stop_source();
                core.stopped.push_back(std::move(*core.poller));
                core.poller.reset();
            }
            if (clientId) startFor = mine;
        }
    }
    if (superseded) superseded->request_stop();
    // The notes shown go before the new product's first poll starts, so
    // that poll's notes are never cleared after it showed them.
    if (changed) {
        core.store.update([](PhoneNotesState& state) { state.notes.clear(); });
    }
    if (startFor) {
        std::lock_guard lock(core.mutex);
        // A newer watch() in the meantime starts its own poller instead.
        if (core.generation == *startFor && !core.poller) {
            Core::Poller started;
            // The thread owns a share of the core, so it can finish even when it was detached and
            // the watcher is gone.
            started.thread = std::jthread([owner = core_, finished = started.finished, id = *clientId,
                                           mine = *startFor](std::stop_token stop) {
                owner->run(stop, id, mine);
                *finished = true;
            });
            core.poller = std::move(started);
        }
    }
    core.reap(false);
}

void PhoneNotesWatcher::apply(const std::string& noteId, std::function<void(ChangeOutcome)> done) {
    Core& core = *core_;
    // A copy, so `note` stays valid while polls replace the list.
    const auto notes = core.store.get().notes;
    const auto note = std::find_if(notes.begin(), notes.end(), [&](const auto& shown) { return shown.id == noteId; });
    if (note == notes.end()) {
        if (done) done(ChangeOutcome::Invalid);
        return;
    }
    // Read before the change starts, so the reply goes to this product even if another one is
    // opened before the outcome arrives.
    std::optional<std::string> clientId;
    {
        std::lock_guard lock(core.mutex);
        clientId = core.watching;
    }
    // The outcome may arrive after the watcher is gone; then nothing is dismissed, but `done` is
    // still called.
    core.ports.startChange(note->text, [weak = core.weak_from_this(), noteId, clientId,
                                        done = std::move(done)](ChangeOutcome outcome) {
        if (const auto owner = weak.lock()) {
            if (outcome == ChangeOutcome::Started) owner->dismissNote(noteId, clientId, PhoneReply::Applied);
            if (outcome == ChangeOutcome::AupBlocked) owner->dismissNote(noteId, clientId, PhoneReply::Dismissed);
        }
        if (done) done(outcome);
    });
}

void PhoneNotesWatcher::dismiss(const std::string& noteId) {
    std::optional<std::string> clientId;
    {
        std::lock_guard lock(core_->mutex);
        clientId = core_->watching;
    }
    core_->dismissNote(noteId, clientId, PhoneReply::Dismissed);
}

}  // namespace lumra::app

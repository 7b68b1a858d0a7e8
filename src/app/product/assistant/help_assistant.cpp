/*
 * Runs the help conversation: a question is entered in the store, handed to background work,
 * answered by an agent run and checked before it is shown. Two things tie these steps together.
 * The store's conversation number decides whether a late result still belongs on the screen, and
 * the stop source in `running` ends the agent's work early. Methods that forget a conversation
 * therefore move the number on first and request the stop after. Posted work shares ownership of
 * the core, so it may finish after the assistant itself is gone.
 */
#include "app/product/assistant/help_assistant.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "app/product/assistant/help_prompt.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

Json toJson(const AssistantState& state) {
    Json entries = Json::array();
    for (const auto& entry : state.entries) {
        entries.push_back({{"who", enumName(entry.who)},
                           {"text", entry.text},
                           {"textKey", entry.textKey},
                           {"next", enumName(entry.next)}});
    }
    return {{"open", state.open},         {"entries", std::move(entries)},
            {"waiting", state.waiting},   {"noProject", state.noProject},
            {"suggestions", state.suggestions}, {"offered", state.offered}};
}

namespace {

// What the situation shows in the store; answers whether anything changed.
bool show(AssistantState& state, const AssistantSituation& situation) {
    const bool noProject = !situation.folder;
    auto suggestions = suggestedQuestions(situation.context);
    if (state.noProject == noProject && state.offered == situation.offered && state.suggestions == suggestions)
        return false;
    state.noProject = noProject;
    state.offered = situation.offered;
    state.suggestions = std::move(suggestions);
    return true;
}

// Moving the number on is what makes results under way stale. The suggestions, `offered` and
// `noProject` stay, since they describe the product and not the conversation.
void forget(AssistantState& state) {
    state.open = false;
    state.entries.clear();
    state.waiting = false;
    state.folder.reset();
    ++state.conversation;
}

// The text is an i18n key here, which the `true` marks, so the view must translate it rather than
// show it as it stands.
AssistantEntry failedEntry() { return {AssistantWho::Assistant, "build.assistant.failed", true, AssistantStep::None}; }

}  // namespace

struct HelpAssistant::Core : std::enable_shared_from_this<Core> {
    Core(AssistantPorts portsIn, const Clock& clockIn, std::chrono::steady_clock::duration limit)
        : ports(std::move(portsIn)), clock(clockIn), timeLimit(limit) {}

    const AssistantPorts ports;
    // Held by reference: the clock must outlive not only the assistant but also any posted
    // question still running.
    const Clock& clock;
    const std::chrono::steady_clock::duration timeLimit;
    Store<AssistantState> store;

    std::mutex mutex;
    // The question under way and the conversation it belongs to.
    std::optional<std::pair<std::uint64_t, std::stop_source>> running;

    // Ends the question under way unless it belongs to conversation `keep`.
    void stopRunning(std::optional<std::uint64_t> keep = std::nullopt) {
        // The source is taken out under the lock but used after it, because request_stop runs the
        // registered callbacks on this very thread and they take a lock of their own.
        std::optional<std::stop_source> stopping;
        {
            std::lock_guard lock(mutex);
            // With `keep` unset the comparison is true for every number, so whatever runs is
            // stopped.
            if (running && running->first != keep) {
                stopping = running->second;
                running.reset();
            }
        }
        if (stopping) stopping->request_stop();
    }

    // The agent's run, ended when `stop` is requested or the time limit has
    // passed; none when it did not finish in time.
    std::optional<RunResult> runBounded(AgentRunOptions options, std::stop_token stop) {
        // Shared by the waiting thread and the agent's thread; `result` is set under the mutex,
        // and the waiter tests it under the same mutex.
        struct Finish {
            std::mutex mutex;
            std::condition_variable done;
            std::optional<RunResult> result;
        };
        const auto finish = std::make_shared<Finish>();
        std::stop_source runStop;
        // The run gets its own stop source, so that the time limit and a stop from outside reach
        // it by the same way.
        options.stop = runStop.get_token();
        // In place before the wait takes the lock, so a stop requested at any
        // time wakes the wait.
        const std::stop_callback wake(stop, [&finish] {
            // The lock closes the gap between the waiter's test and its sleep: without it, the
            // notification could fall in between and be lost, and the wait would last until the
            // deadline.
            std::lock_guard lock(finish->mutex);
            finish->done.notify_all();
        });
        const auto deadline = clock.now() + timeLimit;
        std::jthread agent([this, run = std::move(options), finish] {
            RunResult result = ports.run(run);
            std::lock_guard lock(finish->mutex);
            finish->result = std::move(result);
            finish->done.notify_all();
        });
        bool finished = false;
        {
            std::unique_lock lock(finish->mutex);
            // The wait has three ends: a result, a requested stop or the deadline. A stop also
            // satisfies the condition, so the next step checks that there really is a result.
            finished = clock.waitUntil(finish->done, lock, deadline,
                                       [&] { return finish->result.has_value() || stop.stop_requested(); });
            finished = finished && finish->result.has_value();
        }
        // A run still going is ended with everything it started; the join is
        // then as short as ending its processes.
        if (!finished) runStop.request_stop();
        agent.join();
        if (!finished) return std::nullopt;
        return std::move(finish->result);
    }

    void answer(const std::string& question, const AssistantSituation& situation, std::uint64_t mine,
                std::stop_token stop) {
        // The work may have sat in the queue while the panel was closed; then no agent is started
        // at all.
        if (stop.stop_requested()) return;
        // The folder is dereferenced without a test because `ask` posts only situations that have
        // one.
        auto options = runOptionsFor(RunKind::HelpAssistant, helpPrompt(question, situation.context, situation.language),
                                     *situation.folder);
        const auto result = runBounded(std::move(options), stop);
        std::optional<AssistantAnswer> checked;
        // A run that timed out, one that failed and an answer that did not pass the check all end
        // in the same failure line.
        if (result && result->ok) checked = checkAnswer(result->text);
        const AssistantEntry entry = checked ? AssistantEntry{AssistantWho::Assistant, checked->answer, false, checked->next}
                                             : failedEntry();
        store.update([&](AssistantState& state) {
            // Compared inside the update, so the number cannot move on between the test and the
            // new entry. A question asked in conversation 3 adds nothing once the store is at 4.
            if (state.conversation != mine) return;
            state.entries.push_back(entry);
            state.waiting = false;
        });
        std::lock_guard lock(mutex);
        if (running && running->first == mine) running.reset();
    }
};

HelpAssistant::HelpAssistant(AssistantPorts ports, const Clock& clock, std::chrono::steady_clock::duration timeLimit)
    : core_(std::make_shared<Core>(std::move(ports), clock, timeLimit)) {}

// Requests the stop but does not wait for the posted work, which holds its own pointer to the
// core.
HelpAssistant::~HelpAssistant() { core_->stopRunning(); }

Store<AssistantState>& HelpAssistant::store() { return core_->store; }

void HelpAssistant::open() {
    const AssistantSituation situation = core_->ports.situation();
    core_->store.update([&](AssistantState& state) {
        // Opening a panel that is already open brings the suggestions up to date but leaves the
        // conversation and its folder alone.
        show(state, situation);
        if (state.open) return;
        state.open = true;
        state.folder = situation.folder;
    });
}

void HelpAssistant::close() {
    // Forgetting comes first: the stopped run ends as a failure, and with the number already moved
    // on, its failure line is dropped instead of appearing in the store.
    core_->store.update(forget);
    core_->stopRunning();
}

void HelpAssistant::clear() {
    core_->store.update([](AssistantState& state) {
        if (state.waiting) return;
        state.entries.clear();
        ++state.conversation;
    });
}

void HelpAssistant::ask(const std::string& text) {
    std::string question = trimmed(text);
    if (question.empty()) return;
    AssistantSituation situation = core_->ports.situation();
    // The conditions are tested and `waiting` is set in one update, so a second question finds it
    // set and is ignored. The folder must still be the one the panel was opened on, even if no
    // refresh has noticed the switch yet.
    const auto mine = core_->store.update([&](AssistantState& state) -> std::optional<std::uint64_t> {
        if (!state.open || state.waiting || !situation.folder || state.folder != situation.folder) return std::nullopt;
        state.entries.push_back({AssistantWho::User, question, false, AssistantStep::None});
        state.waiting = true;
        return state.conversation;
    });
    if (!mine) return;

    std::stop_source source;
    {
        std::lock_guard lock(core_->mutex);
        core_->running.emplace(*mine, source);
    }
    // A close between the question's entry and here moved the conversation
    // on without seeing this run.
    if (core_->store.get().conversation != *mine) core_->stopRunning();
    // Posted even when the run has just been stopped; `answer` then returns at its first test. The
    // situation goes along by value, so the answer rests on the status at the time of asking.
    core_->ports.post([core = core_, question = std::move(question), situation = std::move(situation),
                       conversation = *mine, stop = source.get_token()] {
        core->answer(question, situation, conversation, stop);
    });
}

void HelpAssistant::refresh() {
    const AssistantSituation situation = core_->ports.situation();
    // Called on every change of the pipeline: a store change only when the
    // assistant's part of it changed.
    AssistantState now = core_->store.get();
    // `now` is a copy, so this trial run of `show` changes nothing in the store.
    if (!show(now, situation) && !(now.open && now.folder != situation.folder)) return;
    const auto keep = core_->store.update([&](AssistantState& state) -> std::optional<std::uint64_t> {
        show(state, situation);
        if (state.open && state.folder != situation.folder) forget(state);
        // Read after a possible `forget`. If conversation 3 is running and the folder changed,
        // this gives 4 and the run of 3 is stopped below; with the folder unchanged it gives 3 and
        // the run goes on.
        return state.conversation;
    });
    core_->stopRunning(keep);
}

}  // namespace lumra::app

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/agent/agent_runner.h"
#include "app/foundation/store.h"
#include "app/product/assistant/answer_check.h"
#include "app/product/assistant/assistant_context.h"
#include "common/clock.h"

namespace lumra::app {

// How long one question may take before its run is ended and counts as failed.
inline constexpr std::chrono::seconds kAssistantTimeLimit{120};

enum class AssistantWho { User, Assistant };

struct AssistantEntry {
    AssistantWho who = AssistantWho::User;
    std::string text;  // the question, the answer, or an i18n key (textKey)
    bool textKey = false;  // `text` is an i18n key: the failure line
    AssistantStep next = AssistantStep::None;

    bool operator==(const AssistantEntry&) const = default;
};

// The "assistant" store: the panel, its conversation and what it offers.
struct AssistantState {
    bool open = false;
    std::vector<AssistantEntry> entries;
    bool waiting = false;
    bool noProject = true;                 // no product folder to look at
    std::vector<std::string> suggestions;  // i18n keys of the suggested questions
    bool offered = false;                  // the Help button is shown
    // Not for the view: the folder the panel was opened on, and the
    // conversation's number, which moves on whenever it is forgotten, so an
    // answer to a forgotten question is dropped.
    std::optional<std::string> folder;
    std::uint64_t conversation = 0;

    bool operator==(const AssistantState&) const = default;
};

// {"open", "entries": [{"who": "user"|"assistant", "text", "textKey", "next"}],
//  "waiting", "noProject", "suggestions", "offered"}
Json toJson(const AssistantState& state);

// What the assistant reaches outside itself.
struct AssistantPorts {
    // The product, the sign-in and the checkup as they are now.
    std::function<AssistantSituation()> situation;
    // One run of the agent to its end; honours the options' stop token.
    std::function<RunResult(const AgentRunOptions&)> run;
    // Runs work off the calling thread (the app's background work).
    std::function<void(std::function<void()>)> post;
};

// The help assistant: answers one question at a time about the open product
// by running the agent read-only in its folder, told the product's real
// status. The conversation lives only while the panel is open and belongs to
// the product folder it was opened on.
class HelpAssistant {
public:
    HelpAssistant(AssistantPorts ports, const Clock& clock,
                  std::chrono::steady_clock::duration timeLimit = kAssistantTimeLimit);
    ~HelpAssistant();
    HelpAssistant(const HelpAssistant&) = delete;
    HelpAssistant& operator=(const HelpAssistant&) = delete;

    Store<AssistantState>& store();

    void open();
    // Ends a running question at once and forgets the conversation; an answer
    // that still arrives is dropped.
    void close();
    // Forgets the conversation; not while a question runs.
    void clear();
    // Asks `question` (trimmed); a blank question, one while another runs, one
    // without a product folder or with the panel closed is ignored.
    void ask(const std::string& question);

    // Reads the situation again: the Help button, the suggestions, and
    // whether a folder is there. Another product folder than the one the
    // panel was opened on closes it. Call it whenever the pipeline, the
    // registry, the sign-in or the checkup changes.
    void refresh();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::AssistantWho> {
    static constexpr std::array<std::pair<app::AssistantWho, std::string_view>, 2> table{{
        {app::AssistantWho::User, "user"}, {app::AssistantWho::Assistant, "assistant"}}};
};

}  // namespace lumra

/*
 * Maps one parsed stream record to the activity the build screen shows. The type of the payload
 * decides first: some records stand for the start, and an assistant turn is judged by its tool
 * calls before its text. Shell commands are sorted further by what they contain, with a plain run
 * as the fallback.
 */
#include "app/agent/activity.h"

#include <array>

#include "app/agent/word_match.h"

namespace lumra::app {
namespace {

// Any installer run through npm counts, "pnpm install" included.
bool installsDependencies(std::string_view command) {
    return containsWordEnd(command, "npm install") || containsWordEnd(command, "npm i") ||
           containsWordEnd(command, "npm ci");
}

bool runsTests(std::string_view command) {
    return containsWord(command, "test") || command.find("vitest") != std::string_view::npos ||
           command.find("jest") != std::string_view::npos;
}

std::optional<ActivityKey> activityOfTool(const ToolUse& tool) {
    if (tool.name == "Bash") {
        const std::string_view command = tool.input.command ? *tool.input.command : std::string_view();
        // Installs are asked about before tests because one command can match both: "npm install
        // vitest" contains "vitest", yet it shows as Deps.
        if (installsDependencies(command)) return ActivityKey::Deps;
        if (runsTests(command)) return ActivityKey::Test;
        return ActivityKey::Run;
    }
    if (tool.name == "Write" || tool.name == "Edit" || tool.name == "MultiEdit") return ActivityKey::Write;
    if (tool.name == "Read" || tool.name == "Glob" || tool.name == "Grep" || tool.name == "LS")
        return ActivityKey::Read;
    // A tool not named above says nothing by itself, so the loop in activityOf goes on to the
    // turn's next tool call.
    return std::nullopt;
}

}  // namespace

std::string activityTextKey(ActivityKey key) { return "build.activity." + std::string(enumName(key)); }

std::optional<ActivityKey> activityOf(const StreamEvent& event) {
    if (std::holds_alternative<SystemInit>(event.payload) || std::holds_alternative<ApiRetry>(event.payload) ||
        std::holds_alternative<PermissionDenied>(event.payload))
        return ActivityKey::Start;
    if (const auto* other = std::get_if<OtherRecord>(&event.payload))
        return other->type == "system" ? std::optional(ActivityKey::Start) : std::nullopt;
    const auto* turn = std::get_if<AssistantTurn>(&event.payload);
    if (!turn) return std::nullopt;
    // The first tool call with an activity stands for the whole turn; text counts as planning when
    // none of them had one.
    for (const auto& tool : turn->toolUses)
        if (auto key = activityOfTool(tool)) return key;
    if (turn->hasTextBlock) return ActivityKey::Plan;
    return std::nullopt;
}

}  // namespace lumra::app

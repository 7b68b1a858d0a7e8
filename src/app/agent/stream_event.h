#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"

namespace lumra::app {

// One line of the agent's stream-json output, typed. Only the members the
// build engine relies on are read; everything else is skipped unread.

// The members of a tool call's input that the build engine reads. Each is
// absent when the input has no such member or holds something else there.
struct ToolInput {
    std::optional<std::string> filePath;      // file_path
    std::optional<std::string> path;          // path
    std::optional<std::string> notebookPath;  // notebook_path
    std::optional<std::string> command;       // command
    std::optional<std::string> content;       // content, when it is a text
    std::optional<std::string> oldString;     // old_string
    std::optional<std::string> newString;     // new_string
    // `edits`, when it is a list, as compact JSON text written the way a
    // JavaScript engine's JSON.stringify writes it: members in the agent's
    // order, numbers in their shortest form. Loop fingerprints hash this text.
    std::optional<std::string> editsJson;

    bool operator==(const ToolInput&) const = default;
};

struct ToolUse {
    std::string id;
    std::string name;
    ToolInput input;
};

struct ToolResult {
    std::string toolUseId;
    std::string content;  // text blocks joined by newlines
    bool isError = false;
};

// type "system", subtype "init": the agent session has started.
struct SystemInit {
    std::string sessionId;
    std::string model;
    std::string version;
};

// type "system", subtype "api_retry": a model request failed and is retried.
struct ApiRetry {
    std::optional<int> attempt;
    std::optional<int> maxRetries;
    std::optional<int> retryDelayMs;
    std::optional<int> errorStatus;
    std::string error;
};

// type "system", subtype "permission_denied": a tool outside the allowed
// list was refused. The run goes on; this is not a failure.
struct PermissionDenied {
    std::string toolName;
    std::string toolUseId;
    std::string message;
};

// type "assistant": one or more content blocks of a model message. A message
// arrives as several such lines with the same id, one per block.
struct AssistantTurn {
    std::string messageId;
    std::vector<std::string> texts;
    std::vector<ToolUse> toolUses;
    // Some block is of type "text", whether or not it carries any text: the
    // agent is between tool calls, thinking aloud.
    bool hasTextBlock = false;
    // The agent made this message up to carry a model API error.
    bool apiError = false;
};

// type "user" with tool_result blocks: what the tools answered.
struct ToolResults {
    std::vector<ToolResult> results;
};

// type "result": the last record of a run.
struct ResultRecord {
    std::optional<std::string> subtype;
    bool isError = false;
    std::optional<std::string> result;
    std::optional<double> totalCostUsd;
    std::optional<int> numTurns;
    std::optional<std::string> terminalReason;
    std::optional<int> apiErrorStatus;
    std::vector<std::string> errors;
};

// Any other record: other system subtypes, user lines without tool results,
// partial-message events.
struct OtherRecord {
    std::string type;
    std::string subtype;
};

using StreamPayload =
    std::variant<SystemInit, ApiRetry, PermissionDenied, AssistantTurn, ToolResults, ResultRecord, OtherRecord>;

struct StreamEvent {
    StreamPayload payload;
};

// Parses one output line. A line that is not a JSON object with a text
// member "type" is an error value naming what was wrong; members of an
// unexpected kind are read as absent, and a repeated member counts with its
// last value, except "type", whose first value decides (the agent never
// repeats a member; finding the type at once keeps reading fast). Members
// the build engine does not read are skipped without being checked in full,
// so a line that is malformed only inside such a member may still be read.
// Thread-safe.
Result<StreamEvent> parseStreamLine(std::string_view line);

}  // namespace lumra::app

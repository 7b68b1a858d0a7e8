/*
 * Turns the `content` list of a message into an AssistantTurn or a list of ToolResult in one pass
 * over the on-demand parser. Both public readers empty their target, then hand a callback to
 * forEachBlock, which finds the block's type and rewinds the block so that the callback can walk
 * its members from the start. Members of an unexpected kind end up absent or empty, while
 * malformed JSON travels up as an error code and stops the walk, leaving in the target what was
 * read until then.
 */
#include "app/agent/content_blocks.h"

#include <string_view>

#include "app/agent/javascript_json.h"

namespace lumra::app {
namespace {

using namespace std::string_view_literals;

// A block's members can come in any order and its type decides which of them
// count, so the type is looked up first and the block read from the start.
error_code blockType(ondemand::object& block, std::optional<std::string>& type) {
    // A missing type and one that is not text both leave `type` empty, which makes forEachBlock
    // skip the block; other lookup errors are passed on.
    ondemand::value found;
    const auto error = block.find_field_unordered("type").get(found);
    if (error == simdjson::NO_SUCH_FIELD) type.reset();
    else if (error) return error;
    else if (const auto failed = readText(found, type)) return failed;
    // The search has moved the parser into the block, so without the rewind the callback would
    // miss members that stand before the type. Only the error matters here, not the flag.
    bool empty = false;
    return block.reset().get(empty);
}

// Clearing first lets a repeated `input` member replace the earlier one whole, and leaves an input
// that is not an object with no fields set.
error_code readToolInput(ondemand::value value, ToolInput& input) {
    input = {};
    return forEachMember(value, [&](std::string_view key, ondemand::value member) -> error_code {
        if (key == "file_path"sv) return readText(member, input.filePath);
        if (key == "path"sv) return readText(member, input.path);
        if (key == "notebook_path"sv) return readText(member, input.notebookPath);
        if (key == "command"sv) return readText(member, input.command);
        if (key == "content"sv) return readText(member, input.content);
        if (key == "old_string"sv) return readText(member, input.oldString);
        if (key == "new_string"sv) return readText(member, input.newString);
        if (key == "edits"sv) {
            input.editsJson.reset();
            ondemand::json_type type;
            if (const auto error = member.type().get(type)) return error;
            if (type != ondemand::json_type::array) return otherKind(member);
            // Written to a local text so that a list that fails halfway leaves `editsJson` absent
            // rather than cut short.
            std::string text;
            if (const auto error = appendJavaScriptJson(member, text)) return error;
            input.editsJson = std::move(text);
        }
        return simdjson::SUCCESS;
    });
}

error_code readToolUse(ondemand::object& block, ToolUse& tool) {
    return forEachMember(block, [&](std::string_view key, ondemand::value member) -> error_code {
        std::optional<std::string> text;
        if (key == "id"sv || key == "name"sv) {
            if (const auto error = readText(member, text)) return error;
            (key == "id"sv ? tool.id : tool.name) = text.value_or("");
        } else if (key == "input"sv) {
            return readToolInput(member, tool.input);
        }
        return simdjson::SUCCESS;
    });
}

// Tool output comes as a text or as a list of blocks, of which the text ones
// are kept, joined by newlines.
error_code readToolOutput(ondemand::value value, std::string& output) {
    output.clear();
    ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    if (type == ondemand::json_type::string) {
        std::optional<std::string> text;
        if (const auto error = readText(value, text)) return error;
        // The type was checked above, so `text` holds a value once readText succeeds.
        output = std::move(*text);
        return simdjson::SUCCESS;
    }
    return forEachElement(value, [&](ondemand::value block) {
        return forEachMember(block, [&](std::string_view key, ondemand::value member) -> error_code {
            if (key != "text"sv) return simdjson::SUCCESS;
            std::optional<std::string> text;
            if (const auto error = readText(member, text)) return error;
            if (!text) return simdjson::SUCCESS;
            // The newline goes in only when there is output already: the texts "", "a", "", "b"
            // give "a\n\nb", with none in front.
            if (!output.empty()) output += '\n';
            output += *text;
            return simdjson::SUCCESS;
        });
    });
}

error_code readToolResult(ondemand::object& block, ToolResult& result) {
    return forEachMember(block, [&](std::string_view key, ondemand::value member) -> error_code {
        if (key == "tool_use_id"sv) {
            std::optional<std::string> id;
            if (const auto error = readText(member, id)) return error;
            result.toolUseId = id.value_or("");
        } else if (key == "content"sv) {
            return readToolOutput(member, result.content);
        } else if (key == "is_error"sv) {
            return readFlag(member, result.isError);
        }
        return simdjson::SUCCESS;
    });
}

// Calls `onBlock(type, block)` for each block of the list that is an object
// with a text type.
template <class OnBlock>
error_code forEachBlock(ondemand::value content, OnBlock&& onBlock) {
    return forEachElement(content, [&](ondemand::value element) -> error_code {
        ondemand::object block;
        const auto error = element.get_object().get(block);
        // A list element that is not an object is skipped, unless it is a malformed literal.
        if (error) return error == simdjson::INCORRECT_TYPE ? otherKind(element) : error;
        std::optional<std::string> type;
        if (const auto failed = blockType(block, type)) return failed;
        return type ? onBlock(*type, block) : simdjson::SUCCESS;
    });
}

}  // namespace

error_code readAssistantContent(ondemand::value content, AssistantTurn& turn) {
    turn.texts.clear();
    turn.toolUses.clear();
    turn.hasTextBlock = false;
    return forEachBlock(content, [&](std::string_view type, ondemand::object& block) -> error_code {
        if (type == "text"sv) {
            // Set for the block itself, even if its `text` member turns out to be missing or not
            // text, so the flag can be true while `texts` is empty.
            turn.hasTextBlock = true;
            std::optional<std::string> text;
            const auto error = forEachMember(block, [&](std::string_view key, ondemand::value member) {
                return key == "text"sv ? readText(member, text) : simdjson::SUCCESS;
            });
            // Pushed after the walk, so a repeated `text` member adds one entry, with its last
            // value.
            if (text) turn.texts.push_back(std::move(*text));
            return error;
        }
        if (type == "tool_use"sv) {
            ToolUse tool;
            const auto error = readToolUse(block, tool);
            turn.toolUses.push_back(std::move(tool));
            return error;
        }
        return simdjson::SUCCESS;
    });
}

error_code readToolResults(ondemand::value content, std::vector<ToolResult>& results) {
    results.clear();
    return forEachBlock(content, [&](std::string_view type, ondemand::object& block) -> error_code {
        if (type != "tool_result"sv) return simdjson::SUCCESS;
        ToolResult result;
        const auto error = readToolResult(block, result);
        // The result is kept even when reading it failed partway; the error then ends the walk.
        results.push_back(std::move(result));
        return error;
    });
}

}  // namespace lumra::app

/*
 * Reaches into a stream record one level at a time, checking the shape first, so a record of
 * another form gives null or false instead of a JSON exception.
 */
#include "app/build/content_blocks.h"

#include <algorithm>

namespace lumra::app {

const nlohmann::json* contentBlocks(const nlohmann::json& record) {
    if (!record.is_object()) return nullptr;
    const auto message = record.find("message");
    if (message == record.end() || !message->is_object()) return nullptr;
    const auto content = message->find("content");
    // The pointer leads into `record` itself and is valid only while that lives unchanged.
    return content != message->end() && content->is_array() ? &*content : nullptr;
}

bool hasTextBlock(const nlohmann::json& record) {
    const nlohmann::json* content = contentBlocks(record);
    return content && std::any_of(content->begin(), content->end(), [](const nlohmann::json& block) {
               if (!block.is_object()) return false;
               const auto type = block.find("type");
               return type != block.end() && *type == "text";
           });
}

}  // namespace lumra::app

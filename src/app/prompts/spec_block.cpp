/*
 * Finds the structured JSON block in a specification's fenced blocks, turns it into a SpecBlock,
 * and can also cut such blocks out of the text. Both paths parse each fence without exceptions and
 * let isSpecBlock decide, so what is read as a SpecBlock is also what is removed. Field values are
 * read leniently only after that check has passed.
 */
#include "app/prompts/spec_block.h"

#include <algorithm>
#include <array>

#include "app/workspace/feature_list.h"
#include "app/workspace/fenced_blocks.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

using Json = nlohmann::json;

// These names must match the ones specBlockOf reads. A member added there but not here would make
// isSpecBlock reject each block that uses it.
constexpr std::array<std::string_view, 13> kMembers{
    "backend", "entities", "storage",    "payments",    "archetype",       "pwa",  "multiplayer",
    "auth",    "admin",    "adminEmail", "feasibility", "feasibilityNote", "plan",
};

// The last argument turns exceptions off. Malformed JSON then gives a discarded value, which is
// not an object and so fails isSpecBlock.
Json parsed(std::string_view content) { return Json::parse(content.begin(), content.end(), nullptr, false); }

bool flag(const Json& object, std::string_view name) {
    const auto member = object.find(name);
    return member != object.end() && member->is_boolean() && member->get<bool>();
}

std::string text(const Json& object, std::string_view name) {
    const auto member = object.find(name);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

std::vector<std::string> texts(const Json& object, std::string_view name) {
    std::vector<std::string> list;
    const auto member = object.find(name);
    if (member == object.end() || !member->is_array()) return list;
    for (const auto& element : *member)
        if (element.is_string()) list.push_back(element.get<std::string>());
    return list;
}

SpecBlock specBlockOf(const Json& object) {
    SpecBlock block;
    block.backend = flag(object, "backend");
    block.entities = texts(object, "entities");
    block.storage = flag(object, "storage");
    block.payments = flag(object, "payments");
    block.archetype = text(object, "archetype");
    block.pwa = flag(object, "pwa");
    block.multiplayer = flag(object, "multiplayer");
    block.auth = texts(object, "auth");
    block.admin = flag(object, "admin");
    block.adminEmail = text(object, "adminEmail");
    block.feasibility = text(object, "feasibility");
    block.feasibilityNote = text(object, "feasibilityNote");
    block.plan = texts(object, "plan");
    return block;
}

}  // namespace

bool isSpecBlock(const Json& value) {
    if (!value.is_object()) return false;
    const auto backend = value.find("backend");
    if (backend == value.end() || !backend->is_boolean()) return false;
    // One unknown member disqualifies the whole object, which keeps other JSON that merely has a
    // boolean "backend" from passing as a specification.
    for (const auto& member : value.items())
        if (std::find(kMembers.begin(), kMembers.end(), member.key()) == kMembers.end()) return false;
    return true;
}

std::optional<SpecBlock> readSpecBlock(std::string_view text) {
    const auto blocks = fencedBlocks(text);
    // Walks from the back, so the last matching block wins when a text holds several.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const Json value = parsed(block->content);
        if (isSpecBlock(value)) return specBlockOf(value);
    }
    return std::nullopt;
}

std::string stripStructuredBlocks(std::string_view text) {
    std::string kept;
    std::size_t at = 0;
    for (const auto& block : fencedBlocks(text)) {
        const Json value = parsed(block.content);
        // A fence that stays is skipped without moving `at`, so it is copied along with the text
        // around it by the next append.
        if (!isSpecBlock(value) && !isFeatureBlock(value)) continue;
        kept.append(text.substr(at, block.begin - at));
        at = block.end;
    }
    // Copies what follows the last removed fence, or the whole text when none was removed.
    kept.append(text.substr(at));
    return trimmed(kept);
}

}  // namespace lumra::app

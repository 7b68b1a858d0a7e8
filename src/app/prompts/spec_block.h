#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// The structured block a specification ends with: a fenced JSON object whose
// members are all among the ones below and whose `backend` is a boolean.
// Members of another type than their own read as absent (false, empty), and
// lists keep only their text elements.
struct SpecBlock {
    bool backend = false;
    std::vector<std::string> entities;
    bool storage = false;
    bool payments = false;
    std::string archetype;
    bool pwa = false;
    bool multiplayer = false;
    std::vector<std::string> auth;  // "anonymous" and/or "email"
    bool admin = false;
    std::string adminEmail;
    std::string feasibility;
    std::string feasibilityNote;
    std::vector<std::string> plan;
};

// Whether a parsed value is a SpecBlock: an object with a boolean `backend`
// and no member outside the SpecBlock's own.
bool isSpecBlock(const nlohmann::json& value);

// The SpecBlock of a specification: the last fenced block that parses to
// one. Blocks that do not parse, or parse to something else, are skipped.
std::optional<SpecBlock> readSpecBlock(std::string_view text);

// The specification without its SpecBlock and FeatureBlock fences, trimmed:
// what the founder reads on screen and in a remote approval.
std::string stripStructuredBlocks(std::string_view text);

}  // namespace lumra::app

#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// What the local usage-policy classifier says about an idea.
enum class PolicyVerdict {
    Allow,
    Flag,   // builds, but the product carries a disclosure for a high-risk area
    Block,  // not built at all
};

struct UsagePolicyResult {
    PolicyVerdict verdict = PolicyVerdict::Allow;
    // "child_safety", "weapons_cbrn", "malware", "fraud" for a block;
    // "medical", "legal", "financial", "hiring_housing" for a flag; empty
    // when allowed.
    std::string category;
    bool operator==(const UsagePolicyResult&) const = default;
};

// Classifies `idea` with case-insensitive English patterns. Every block rule
// is tried before any flag rule, so an idea touching both areas is blocked;
// within each group the first matching rule names the category. An idea in
// another language is allowed unless it uses the English words.
UsagePolicyResult checkUsagePolicy(std::string_view idea);

}  // namespace lumra::app

/*
 * Derives the product's traits, guest sign-in, plan steps and feasibility from a specification.
 * Each public function reads the SpecBlock from the text anew and shares no state with the others,
 * so they can be called in any order. Without a block they return their defaults: a static
 * product, no guests, no steps, full feasibility.
 */
#include "app/prompts/spec_traits.h"

#include <algorithm>
#include <optional>

#include "app/prompts/catalogue.h"
#include "app/prompts/spec_block.h"
#include "app/prompts/rules/admin_email.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::size_t kMostEntities = 20;
constexpr std::size_t kMostPlanSteps = 8;
constexpr std::size_t kStepLength = 140;
constexpr std::size_t kNoteLength = 400;

// `text` when it has at most `limit` code points; else its first limit - 1
// code points, trimmed, and "…", so the cut text is exactly as long as the
// limit allows.
std::string cutWithEllipsis(const std::string& text, std::size_t limit) {
    // Length is counted in code points, not bytes, so "ş" counts as one. With a limit of 140, a
    // text of 141 keeps its first 139, trimmed, plus the ellipsis.
    if (codePoints(text).size() <= limit) return text;
    return trimmed(firstCodePoints(text, limit - 1)) + "…";
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

ProductTraits specTraits(std::string_view spec) {
    ProductTraits traits;
    const auto block = readSpecBlock(spec);
    if (!block) return traits;
    traits.backend = block->backend;
    // The minimum keeps the end iterator inside the list: 25 entities give the first 20, 3 give
    // all 3.
    traits.entities.assign(block->entities.begin(),
                           block->entities.begin() + std::min(block->entities.size(), kMostEntities));
    traits.storage = block->backend && block->storage;
    traits.payments = block->backend && block->payments;
    traits.archetype = archetypeOf(block->archetype);
    traits.pwa = block->pwa;
    // Tests the archetype already stored in the traits, so this must come after the archetypeOf
    // line.
    traits.multiplayer = block->backend && traits.archetype == "game" && block->multiplayer;
    traits.admin = block->backend && block->admin;
    if (traits.admin) traits.adminEmail = normalizedAdminEmail(block->adminEmail);
    return traits;
}

bool wantsGuestSignIn(std::string_view spec) {
    const auto block = readSpecBlock(spec);
    if (!block || !block->backend) return false;
    return (block->archetype == "game" && block->multiplayer) || contains(block->auth, "anonymous");
}

std::vector<std::string> planSteps(std::string_view spec) {
    std::vector<std::string> steps;
    const auto block = readSpecBlock(spec);
    if (!block) return steps;
    for (const auto& step : block->plan) {
        // Counts kept steps, not read ones, so blank entries do not use up any of the 8 places.
        if (steps.size() == kMostPlanSteps) break;
        const std::string clean = trimmed(step);
        if (!clean.empty()) steps.push_back(cutWithEllipsis(clean, kStepLength));
    }
    return steps;
}

Feasibility feasibilityOf(std::string_view spec) {
    Feasibility feasibility;
    const auto block = readSpecBlock(spec);
    if (!block) return feasibility;
    // An unrecognised level name leaves the default, Full, in place.
    if (const auto level = enumFromName<FeasibilityLevel>(block->feasibility)) feasibility.level = *level;
    // A note that comes with full feasibility is dropped, so a filled note implies a level of
    // Partial or No.
    if (feasibility.level != FeasibilityLevel::Full)
        feasibility.note = cutWithEllipsis(trimmed(block->feasibilityNote), kNoteLength);
    return feasibility;
}

}  // namespace lumra::app

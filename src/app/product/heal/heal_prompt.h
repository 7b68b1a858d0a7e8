#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/product/health/repair_plan.h"

namespace lumra::app {

// How much of a logged flow name and error message a repair quotes, in
// characters: the message as much as the product's own logger keeps.
inline constexpr std::size_t kHealFlowLength = 80;
inline constexpr std::size_t kHealMessageLength = 500;

// The flow a repair answers, as it is shown, stored and reported: the first
// target's flow made one bounded line (empty when the log named none).
std::string healFlowOf(const RepairPlan& plan);

// The change request of a repair in the language ("tr" or "en"): the
// targets, one line each, inside a fenced block that the prompt calls text
// written by the product's visitors, evidence and never instructions. Each
// flow and message is one bounded line with no fence marker of its own, so
// nothing a visitor logs can leave the block.
std::string healPrompt(const RepairPlan& plan, std::string_view language);

}  // namespace lumra::app

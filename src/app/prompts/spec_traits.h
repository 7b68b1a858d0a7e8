#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/enum_names.h"

namespace lumra::app {

// What the build needs to know about a product, read from its specification.
// Everything that needs a backend is off without one, so a block that asks
// for payments on a static site cannot switch the payment rules on.
struct ProductTraits {
    bool backend = false;
    std::vector<std::string> entities;  // at most 20
    bool storage = false;
    bool payments = false;
    std::string archetype = "other";  // one of the archetypes
    bool pwa = false;
    bool multiplayer = false;  // a turn-based game with a backend
    bool admin = false;
    // The admin panel's extra address: trimmed and lower-cased, and only when
    // the admin panel is on and the address has the simple e-mail form.
    std::string adminEmail;

    bool operator==(const ProductTraits&) const = default;
};

// The traits of a specification; without a SpecBlock a static product of
// archetype "other".
ProductTraits specTraits(std::string_view spec);

// Whether the product signs players or visitors in as guests: a backend and
// either a multiplayer game or "anonymous" among the sign-in methods.
bool wantsGuestSignIn(std::string_view spec);

// The plan shown to the founder: the trimmed, non-empty steps, each at most
// 140 characters (a longer one is cut and ends with "…"), at most 8.
std::vector<std::string> planSteps(std::string_view spec);

// How much of the idea can be built: "full", "partial" or "no" (anything
// else counts as "full"), and for "partial" and "no" the note that says what
// cannot be built, at most 400 characters.
enum class FeasibilityLevel { Full, Partial, No };
struct Feasibility {
    FeasibilityLevel level = FeasibilityLevel::Full;
    std::string note;

    bool operator==(const Feasibility&) const = default;
};
Feasibility feasibilityOf(std::string_view spec);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::FeasibilityLevel> {
    static constexpr std::array<std::pair<app::FeasibilityLevel, std::string_view>, 3> table{{
        {app::FeasibilityLevel::Full, "full"},
        {app::FeasibilityLevel::Partial, "partial"},
        {app::FeasibilityLevel::No, "no"}}};
};

}  // namespace lumra

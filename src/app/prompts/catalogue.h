#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/enum_names.h"

namespace lumra::app {

// What Lumra builds: a single-page web app (React and Vite) that runs in the
// browser and installs on a phone, optionally with a managed backend. The
// catalogue says what it can and cannot build, in both languages.

// One thing Lumra can do, as the idea screen shows it.
struct Capability {
    std::string key;
    std::string category;
    std::string title;
    std::string description;
};

// The capabilities in display order, in `language` ("en", else Turkish).
std::vector<Capability> capabilities(std::string_view language);

// What lies outside the architecture, in display order.
std::vector<std::string> architectureLimits(std::string_view language);

// The sentence that tells the specification agent what can and cannot be
// built: the base product, every capability title, every limit.
std::string architectureSentence(std::string_view language);

// The project types the user may pick on the idea screen.
enum class ProjectType { Web, Mobile, Game, Site };

// The founder-intent sentence of a project type.
std::string projectTypeIntent(std::string_view language, ProjectType projectType);

// The product archetypes; "other" is the fallback and has no structure
// baseline of its own.
inline constexpr std::array<std::string_view, 8> kArchetypes{"saas",    "marketplace", "booking", "social",
                                                             "content", "game",        "landing", "other"};

// `value` when it names an archetype, else "other".
std::string_view archetypeOf(std::string_view value);

}  // namespace lumra::app

namespace lumra {

// In display order.
template <>
struct EnumNames<app::ProjectType> {
    static constexpr std::array<std::pair<app::ProjectType, std::string_view>, 4> table{{
        {app::ProjectType::Web, "web"},
        {app::ProjectType::Mobile, "mobile"},
        {app::ProjectType::Game, "game"},
        {app::ProjectType::Site, "site"}}};
};

}  // namespace lumra

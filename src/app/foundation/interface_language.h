#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/foundation/key_value_store.h"

namespace lumra::app {

// The plain record (no envelope) holding the interface language: "tr" or "en".
inline constexpr std::string_view kLocaleKey = "lumra.locale";

// The interface languages; the first is the default and the fallback.
inline constexpr std::array<std::string_view, 2> kLocales{"tr", "en"};

// The interface language at start-up: the one recorded under "lumra.locale",
// else the system's language when it is Turkish or English (a language tag
// such as "en-US" or a locale name such as "en_US.UTF-8"), else Turkish. The
// answer is recorded under "lumra.locale", so a later change of the system
// language does not switch the interface. A record that cannot be read or
// written costs only the memory of the choice (a diagnostic line says why).
std::string detectLocale(KeyValueStore& database, std::string_view systemLanguage);

}  // namespace lumra::app

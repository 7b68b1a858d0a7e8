/*
 * Picks the interface language from the recorded choice, then the system's tag, then the default,
 * and records a pick that did not come from the record.
 */
#include "app/foundation/interface_language.h"

#include <algorithm>
#include <optional>

#include "app/foundation/diagnostics.h"
#include "common/ascii_case.h"

namespace lumra::app {
namespace {

// The interface language that `tag` names, by its primary language subtag.
std::optional<std::string> supportedLocale(std::string_view tag) {
    // Cuts at the first separator, so "en-US" and "EN_us.UTF-8" both give "en"; a tag without a
    // separator is compared whole.
    const std::string language = asciiLower(tag.substr(0, tag.find_first_of("-_.@")));
    if (std::find(kLocales.begin(), kLocales.end(), language) == kLocales.end()) return std::nullopt;
    return language;
}

}  // namespace

std::string detectLocale(KeyValueStore& database, std::string_view systemLanguage) {
    // Only a supported recorded value ends the search: after a failed read or an unknown value,
    // the language is chosen afresh and written.
    auto recorded = database.get(kLocaleKey);
    if (!recorded)
        diagnose("[lumra] detectLocale: " + recorded.error());
    else if (const auto& value = recorded.value();
             value && std::find(kLocales.begin(), kLocales.end(), *value) != kLocales.end()) {
        return *value;
    }

    const std::string locale = supportedLocale(systemLanguage).value_or(std::string(kLocales.front()));
    if (auto cached = database.set(kLocaleKey, locale); !cached) diagnose("[lumra] detectLocale: " + cached.error());
    return locale;
}

}  // namespace lumra::app

/*
 * Checks, stores and upgrades the user's display preferences. A setter first compares its value
 * with the fixed list from the header and then changes the state through the inherited `update`,
 * so a refused value never touches the state. `migratePreferences` goes to the base class together
 * with the key and version to upgrade older JSON. `mergeJson` takes over just the members with the
 * right type and a known value, leaving the others at what `state` already holds.
 */
#include "app/foundation/preferences_store.h"

#include <algorithm>
#include <span>

#include "app/foundation/interface_language.h"

namespace lumra::app {
namespace {

bool isOneOf(std::string_view value, std::span<const std::string_view> choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

std::string listed(std::span<const std::string_view> choices) {
    std::string text;
    for (const auto choice : choices) text += (text.empty() ? "" : ", ") + std::string(choice);
    return text;
}

Error unknownValue(std::string_view what, std::string_view value, std::span<const std::string_view> choices) {
    return fail("unknown " + std::string(what) + " \"" + std::string(value) + "\" (expected one of " + listed(choices) +
                ")");
}

}  // namespace

Json toJson(const PreferencesState& state) {
    return {{"theme", state.theme},
            {"fontSize", state.fontSize},
            {"locale", state.locale},
            {"telemetryConsent", state.telemetryConsent}};
}

void mergeJson(const Json& stored, PreferencesState& state) {
    readChoice(stored, "theme", kThemes, state.theme);
    readChoice(stored, "fontSize", kFontSizes, state.fontSize);
    readChoice(stored, "locale", kLocales, state.locale);
    readMember(stored, "telemetryConsent", state.telemetryConsent);
}

// The steps build on each other by version. A version 1 state with "large" and consent true comes
// out as "lg" and false, while a version 3 state skips the renaming and only loses its consent.
std::optional<Json> migratePreferences(Json state, int storedVersion) {
    if (storedVersion > PreferencesStore::kVersion) return std::nullopt;
    if (storedVersion < 2) {
        static const std::array<std::pair<std::string_view, std::string_view>, 3> renamed{
            {{"small", "sm"}, {"medium", "md"}, {"large", "lg"}}};
        if (auto size = state.find("fontSize"); size != state.end() && size->is_string()) {
            for (const auto& [from, to] : renamed) {
                if (*size == from) *size = to;
            }
        }
    }
    if (storedVersion < 4) state["telemetryConsent"] = false;
    return state;
}

// The base gets the parameter, not `database_`, because members are initialized after base
// classes.
PreferencesStore::PreferencesStore(KeyValueStore& database)
    : PersistedStore(database, {std::string(kKey), kVersion, migratePreferences}), database_(database) {}

Status PreferencesStore::setTheme(std::string_view theme) {
    if (!isOneOf(theme, kThemes)) return unknownValue("theme", theme, kThemes);
    return update([&](PreferencesState& state) { state.theme = theme; });
}

Status PreferencesStore::setFontSize(std::string_view step) {
    if (!isOneOf(step, kFontSizes)) return unknownValue("type size", step, kFontSizes);
    return update([&](PreferencesState& state) { state.fontSize = step; });
}

Status PreferencesStore::setLocale(std::string_view locale) {
    if (!isOneOf(locale, kLocales)) return unknownValue("language", locale, kLocales);
    // Both writes are tried even when the first fails, and the first failure wins. An error from
    // here therefore does not mean that the state kept its old locale.
    auto recorded = database_.set(kLocaleKey, locale);
    auto stored = update([&](PreferencesState& state) { state.locale = locale; });
    return recorded ? stored : recorded;
}

Status PreferencesStore::setTelemetryConsent(bool consent) {
    return update([&](PreferencesState& state) { state.telemetryConsent = consent; });
}

}  // namespace lumra::app

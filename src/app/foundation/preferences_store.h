#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/foundation/persisted_store.h"

namespace lumra::app {

inline constexpr std::array<std::string_view, 3> kThemes{"light", "dark", "system"};
// The type-size scale, smallest first.
inline constexpr std::array<std::string_view, 7> kFontSizes{"xs", "sm", "md", "lg", "xl", "2xl", "3xl"};

// The user's display preferences.
struct PreferencesState {
    std::string theme = "system";
    std::string fontSize = "md";
    std::string locale = "tr";
    bool telemetryConsent = false;  // anonymous loop telemetry

    bool operator==(const PreferencesState&) const = default;
};

Json toJson(const PreferencesState& state);
void mergeJson(const Json& stored, PreferencesState& state);

// Brings a preferences state stored at `storedVersion` to the current shape:
// below 2 the type sizes had long names ("small", "medium", "large"); below 4
// telemetry consent was asked under other terms and does not carry over.
// None for a version newer than this build knows.
std::optional<Json> migratePreferences(Json state, int storedVersion);

// The display preferences, kept under "lumra.preferences" at version 4.
class PreferencesStore : public PersistedStore<PreferencesState> {
public:
    static constexpr std::string_view kKey = "lumra.preferences";
    static constexpr int kVersion = 4;

    explicit PreferencesStore(KeyValueStore& database);

    // "light", "dark" or "system".
    Status setTheme(std::string_view theme);
    // A step of the type-size scale.
    Status setFontSize(std::string_view step);
    // "tr" or "en"; also recorded under "lumra.locale" for the next start.
    Status setLocale(std::string_view locale);
    Status setTelemetryConsent(bool consent);

private:
    KeyValueStore& database_;
};

}  // namespace lumra::app

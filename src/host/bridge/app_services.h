#pragma once

#include <memory>
#include <string>

#include "app/account/usage_policy_store.h"
#include "app/foundation/key_value_store.h"
#include "app/foundation/preferences_store.h"
#include "app/foundation/ui_flags_store.h"

namespace lumra::host {

// The app layer's state as the bridge serves it: the database and the stores
// built on it. Lives as long as the application.
struct AppServices {
    explicit AppServices(std::unique_ptr<app::KeyValueStore> db)
        : database(std::move(db)), preferences(*database), usagePolicy(*database) {}

    std::unique_ptr<app::KeyValueStore> database;
    app::PreferencesStore preferences;
    app::UiFlagsStore uiFlags;
    app::UsagePolicyStore usagePolicy;

    // The interface language at start-up from the record and the system's
    // language; a detected language wins over the one the preferences hold.
    void initialiseLanguage(const std::string& systemLanguage);
};

}  // namespace lumra::host

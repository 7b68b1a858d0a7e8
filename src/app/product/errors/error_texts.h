#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lumra::app {

// The user-facing failure texts of one interface language.
struct ErrorTexts {
    // The fixed messages by name: "generic", "unreachable", "transient",
    // "config", "billingAccount", "billingOwnKey", "keyRejected",
    // "ownKeyRequired", "spendingCap", "status401", "status403", "status409",
    // "status429".
    std::map<std::string, std::string, std::less<>> messages;
    // The message of each known failure code ("deploy-timeout", "backend_limit", ...).
    std::map<std::string, std::string, std::less<>> codes;

    // The fixed message `name`; a name the bundle lacks is a programming error.
    const std::string& message(std::string_view name) const;
};

// Reads a bundle ({"messages": {...}, "codes": {...}}, every value a text).
// Throws std::logic_error naming what is wrong: the bundles are compiled in,
// so a bad one is a fault of the build.
ErrorTexts parseErrorTexts(std::string_view json);

// The compiled-in texts of `language`, "tr" or "en"; any other language gets
// Turkish, the default.
const ErrorTexts& errorTexts(std::string_view language);

}  // namespace lumra::app

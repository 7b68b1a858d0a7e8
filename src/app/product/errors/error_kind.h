#pragma once

#include <string_view>

namespace lumra::app {

// What help a failure calls for.
enum class ErrorKind {
    Generic,
    Transient,  // load or network trouble: retrying later helps
    Config,     // a setting or credential problem: retrying alone does not help
    Billing,    // balance, credit or spending limit
};

// "generic", "transient", "config" or "billing".
std::string_view errorKindName(ErrorKind kind);

// The section of the support page that helps with `kind`: "#connection",
// "#account", "#billing", or "" (the top of the page) for generic failures.
std::string_view supportAnchor(ErrorKind kind);

}  // namespace lumra::app

/*
 * Gives each failure kind its name and its support page section.
 */
#include "app/product/errors/error_kind.h"

namespace lumra::app {

std::string_view errorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Transient: return "transient";
        case ErrorKind::Config: return "config";
        case ErrorKind::Billing: return "billing";
        // Leaves the switch for the return below, which also serves values outside the enum.
        // Without a default label, compilers can warn about a new kind left out.
        case ErrorKind::Generic: break;
    }
    return "generic";
}

std::string_view supportAnchor(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Transient: return "#connection";
        case ErrorKind::Config: return "#account";
        case ErrorKind::Billing: return "#billing";
        case ErrorKind::Generic: break;
    }
    return "";
}

}  // namespace lumra::app

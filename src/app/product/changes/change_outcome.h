#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "common/enum_names.h"

namespace lumra::app {

// How a change request ended its preflight. `Cancelled` is the address
// guard's: the user chose to connect a domain instead, and nothing ran.
enum class ChangeOutcome { Invalid, Busy, NoAuth, NoClaude, NoNode, AupBlocked, Started, Error, Cancelled };

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ChangeOutcome> {
    using O = app::ChangeOutcome;
    static constexpr std::array<std::pair<O, std::string_view>, 9> table{{
        {O::Invalid, "invalid"},
        {O::Busy, "busy"},
        {O::NoAuth, "no-auth"},
        {O::NoClaude, "no-claude"},
        {O::NoNode, "no-node"},
        {O::AupBlocked, "aup-blocked"},
        {O::Started, "started"},
        {O::Error, "error"},
        {O::Cancelled, "cancelled"},
    }};
};

}  // namespace lumra

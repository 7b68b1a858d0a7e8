#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "app/product/changes/change_outcome.h"
#include "common/enum_names.h"

namespace lumra::app {

// The desktop's answer to a note sent from the browser's edit panel, as the
// edit server hands it back to the panel.
enum class WebEditStatus {
    Accepted,      // the change run started
    NeedsConfirm,  // an address change waits for the user's answer on the desktop, or was declined
    Busy,          // a job runs, or another change request is in its preflight
    WrongProject,  // the panel belongs to another product, or none is open
    Duplicate,     // the same text started a run less than ten minutes ago
    NoAuth,
    NoClaude,
    NoNode,
    AupBlocked,
    Empty,  // a blank note
    Unknown,
};

// The status for a change request's preflight outcome.
WebEditStatus webEditStatusFor(ChangeOutcome outcome);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::WebEditStatus> {
    using S = app::WebEditStatus;
    static constexpr std::array<std::pair<S, std::string_view>, 11> table{{
        {S::Accepted, "accepted"},
        {S::NeedsConfirm, "needs_confirm"},
        {S::Busy, "busy"},
        {S::WrongProject, "wrong_project"},
        {S::Duplicate, "duplicate"},
        {S::NoAuth, "no_auth"},
        {S::NoClaude, "no_claude"},
        {S::NoNode, "no_node"},
        {S::AupBlocked, "aup_blocked"},
        {S::Empty, "empty"},
        {S::Unknown, "unknown"},
    }};
};

}  // namespace lumra

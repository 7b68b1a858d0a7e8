/*
 * Translates a change's outcome into the status for the edit panel; Error, like a value outside
 * the enumeration, becomes Unknown.
 */
#include "app/product/webedit/web_edit_status.h"

namespace lumra::app {

WebEditStatus webEditStatusFor(ChangeOutcome outcome) {
    switch (outcome) {
        // No status exists for a declined change, so it shares the one for a pending confirmation.
        case ChangeOutcome::Cancelled: return WebEditStatus::NeedsConfirm;
        case ChangeOutcome::Started: return WebEditStatus::Accepted;
        case ChangeOutcome::Busy: return WebEditStatus::Busy;
        case ChangeOutcome::NoAuth: return WebEditStatus::NoAuth;
        case ChangeOutcome::NoClaude: return WebEditStatus::NoClaude;
        case ChangeOutcome::NoNode: return WebEditStatus::NoNode;
        case ChangeOutcome::AupBlocked: return WebEditStatus::AupBlocked;
        // Reported with the same status as a blank note.
        case ChangeOutcome::Invalid: return WebEditStatus::Empty;
        case ChangeOutcome::Error: break;
    }
    return WebEditStatus::Unknown;
}

}  // namespace lumra::app

#pragma once

#include "app/product/checkup/checkup_result.h"

namespace lumra::app {

// What the product screen's own sections find out while it is shown: the
// checkup, the publish's warnings, the hosting service, the product dossier.
// A report whose section is not there yet stays at its default (nothing to
// report); the screen's rules already read them all.
struct SectionReports {
    // The last checkup failed, or one of its findings warns or could not be
    // decided.
    bool checkupNeedsAttention = false;
    // The last publish ended with a warning the user should read.
    bool deployWarning = false;
    // The hosting service has paused the published product.
    bool hostingSuspended = false;
    // The product dossier has been written.
    bool dossierReady = false;

    bool operator==(const SectionReports&) const = default;
};

// Whether the checkup wants the user's eye: its last call failed, or a finding
// of its result warns or could not be decided (also one of a code no text
// describes, which the card leaves out).
bool checkupNeedsAttention(const CheckupState& checkup);

}  // namespace lumra::app

#pragma once

namespace lumra::app {

// What the product screen's own sections find out while it is shown: the
// checkup, the publish's warnings, the hosting service, the product dossier.
// Each stays at its default (nothing to report) until the section that finds
// it out is there; the screen's rules already read them.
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

}  // namespace lumra::app

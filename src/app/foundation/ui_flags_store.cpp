/*
 * Holds the open or closed state of the shared panels in memory. Each setter goes through the
 * inherited `update`, which tells subscribers, and `toJson` supplies the snapshot for the view.
 */
#include "app/foundation/ui_flags_store.h"

namespace lumra::app {

Json toJson(const UiFlagsState& state) {
    return {{"accountOpen", state.accountOpen},
            {"discoverOpen", state.discoverOpen},
            {"supportOpen", state.supportOpen},
            {"supportSeen", orNull(state.supportSeen)},
            {"supportAnchor", state.supportAnchor}};
}

void UiFlagsStore::setAccountOpen(bool open) {
    update([open](UiFlagsState& state) { state.accountOpen = open; });
}

void UiFlagsStore::setDiscoverOpen(bool open) {
    update([open](UiFlagsState& state) { state.discoverOpen = open; });
}

void UiFlagsStore::openSupport(std::optional<std::string> seen, std::string anchor) {
    // One update sets all three fields, so no subscriber sees the panel open with an earlier
    // call's text or section.
    update([&](UiFlagsState& state) {
        state.supportOpen = true;
        state.supportSeen = std::move(seen);
        state.supportAnchor = std::move(anchor);
    });
}

void UiFlagsStore::closeSupport() {
    update([](UiFlagsState& state) {
        state.supportOpen = false;
        state.supportSeen.reset();
        state.supportAnchor.clear();
    });
}

}  // namespace lumra::app

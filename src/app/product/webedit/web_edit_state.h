#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "app/foundation/state_json.h"
#include "common/enum_names.h"

namespace lumra::app {

// The line the product tab shows about showing the product in the browser
// and about the notes sent from there.
enum class WebEditLine { Starting, StartFailed, NoEditor, OpenFailed, Busy, WrongProject, NotStarted };

// The "webEdit" store: the line, and whether the product opens in the
// browser as soon as its preview runs.
struct WebEditState {
    std::optional<WebEditLine> line;
    bool openPending = false;
    bool operator==(const WebEditState&) const = default;
};

// {"line": <i18n key> or null, "openPending": bool}
Json toJson(const WebEditState& state);

}  // namespace lumra::app

namespace lumra {

// Each line is named by its text's key in the interface bundles.
template <>
struct EnumNames<app::WebEditLine> {
    using L = app::WebEditLine;
    static constexpr std::array<std::pair<L, std::string_view>, 7> table{{
        {L::Starting, "build.webEdit.starting"},
        {L::StartFailed, "build.webEdit.startFailed"},
        {L::NoEditor, "build.webEdit.noEditor"},
        {L::OpenFailed, "build.webEdit.openFailed"},
        {L::Busy, "build.webEdit.busy"},
        {L::WrongProject, "build.webEdit.wrongProject"},
        {L::NotStarted, "build.webEdit.notStarted"},
    }};
};

}  // namespace lumra

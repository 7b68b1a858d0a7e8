#pragma once

#include <map>
#include <string>
#include <string_view>

namespace lumra::app {

// A text of the interface bundles compiled into the program, for the few
// texts shown or written outside the view (native dialogs, a change request
// built from the view's words). `key` is a dot path
// ("build.projects.removeConfirmTitle"); the Turkish bundle answers for a
// key the chosen language lacks, and the key itself for one neither has.
// Each {{name}} with an entry in `values` is filled in.
std::string interfaceText(std::string_view locale, std::string_view key,
                          const std::map<std::string, std::string>& values = {});

}  // namespace lumra::app

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumra::host {

// Where the application named `identifier` records its running children: a
// file in its app-data folder. None, with a diagnostic line, when that folder
// cannot be used; the children then simply go unrecorded.
std::optional<std::filesystem::path> childRecordFile(const std::string& identifier);

// At start-up, before anything starts a child or reads what a build left for
// resuming: ends what an earlier run that did not exit in order left running
// according to the record (see platform::endLeftoverChildren) and clears it.
// Ending something, and a damaged record, each leave a diagnostic line.
void endLeftoverChildren(const std::filesystem::path& recordFile);

}  // namespace lumra::host

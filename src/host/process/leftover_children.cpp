/*
 * Locates the record of running children and, through the platform layer, ends the processes it
 * still lists. Problems become diagnostic lines instead of errors, so neither function reports a
 * failure that would stop the caller.
 */
#include "host/process/leftover_children.h"

#include "app/foundation/diagnostics.h"
#include "host/process/process_runner.h"
#include "platform/app_data_folder.h"
#include "platform/child_record.h"

namespace lumra::host {

namespace {

constexpr const char* kRecordName = "running-children";

}  // namespace

std::optional<std::filesystem::path> childRecordFile(const std::string& identifier) {
    const auto folder = platform::appDataFolder(identifier);
    if (!folder) {
        app::diagnose("[lumra] running children are not recorded: " + folder.error());
        return std::nullopt;
    }
    return folder.value() / kRecordName;
}

void endLeftoverChildren(const std::filesystem::path& recordFile) {
    // The count is logged only when it is above zero, so a start with nothing left over stays
    // quiet.
    const auto ended = platform::endLeftoverChildren(recordFile, kTreeEndGrace);
    if (!ended)
        app::diagnose("[lumra] " + ended.error());
    else if (ended.value() > 0)
        app::diagnose("[lumra] ended " + std::to_string(ended.value()) + " processes an earlier run left running");
}

}  // namespace lumra::host

#pragma once

#include "app/foundation/host_processes.h"
#include "host/process/process_runner.h"

namespace lumra::host {

// The runner's commands as the app layer calls them. The runner must outlive
// the answer.
app::HostProcesses appProcesses(ProcessRunner& runner);

}  // namespace lumra::host

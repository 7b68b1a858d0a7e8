#pragma once

#include "host/bridge/bridge.h"
#include "host/process/process_runner.h"
#include "host/startup/resource_folder.h"

namespace lumra::host {

// What the host commands act on; lives as long as the application.
struct HostServices {
    ProcessRunner processes;
    ResourceLookups resources;  // filled once at start-up
};

// Registers every host command and application query with the bridge. This is
// the one place where commands are added.
void registerHostCommands(Bridge& bridge, HostServices& services);

}  // namespace lumra::host

#pragma once

namespace lumra::platform {

// A descriptor that becomes readable when the process is asked to end
// (SIGTERM, SIGINT, SIGHUP), so the event loop can shut down in order
// instead of dying with its children still running. -1 when unavailable.
int terminationSignalDescriptor();

}  // namespace lumra::platform

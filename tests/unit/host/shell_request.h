#pragma once

#include <string>

#include "host/process/process_runner.h"

namespace lumra::test {

// A request that runs `script` with sh -c.
inline host::ExecRequest shell(const std::string& script) {
    return host::ExecRequest{"sh", {"-c", script}, {}, {}, {}};
}

}  // namespace lumra::test

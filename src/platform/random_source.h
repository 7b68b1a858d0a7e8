#pragma once

#include <cstddef>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// `count` bytes from the operating system's cryptographic random source; the
// error is the system's text when the source cannot deliver.
Result<std::string> randomBytes(std::size_t count);

}  // namespace lumra::platform

#pragma once

#include <string>

namespace lumra::app {

// A random version-4 UUID in its usual text form. Builds, products and
// remote decisions are named by one at the cloud service.
std::string newUuid();

}  // namespace lumra::app

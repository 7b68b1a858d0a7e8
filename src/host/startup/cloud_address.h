#pragma once

#include <string>

namespace lumra::host {

// The cloud service's base address: the one compiled in. A build made for
// the test suites (LUMRA_TEST_CLOUD_OVERRIDE) takes LUMRA_CLOUD_BASE_URL from
// the environment instead when it is set, so end-to-end tests talk to a
// loopback stand-in; a product build never reads it.
std::string cloudBaseUrl();

}  // namespace lumra::host

#pragma once

#include <string_view>

namespace lumra::app {

// Whether the file at `relativePath` ("/"-separated, inside the product
// folder) holds an app-signing key or its passwords: anything below a
// `lumra-signing` folder, `keystore.json`, `key.properties`, and files ending
// in .jks, .keystore, .p12 or .pfx (all compared without case). The debug
// keystore every Android build makes for itself is not a secret.
bool isSigningSecretPath(std::string_view relativePath);

}  // namespace lumra::app

#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The agent's instructions for the unsigned debug APK, in `language` ("en"
// or Turkish), carrying the application id it must use unchanged.
std::string androidApkPrompt(std::string_view language, std::string_view appId);

// The agent's instructions for the signed release bundle: the signing
// secrets ignored by git before they exist, the upload key in
// `lumra-signing/` made once and kept, `android/key.properties`, and the
// agent's own jarsigner check.
std::string androidAabPrompt(std::string_view language, std::string_view appId);

}  // namespace lumra::app

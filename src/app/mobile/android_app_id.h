#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumra::app {

// An Android application id: two or more dot-separated segments, each a
// letter followed by letters, digits or underscores (either case).
bool isValidAndroidAppId(std::string_view id);

// The product's part of a new id, from its idea: lower-cased, only a-z and
// 0-9 kept, leading digits dropped, at most 24 characters; "app" when nothing
// is left, and a Java or Kotlin reserved word gets an underscore appended.
std::string androidAppIdNamePart(std::string_view idea);

// The product's application id. Google Play ties every later update to it,
// so once chosen it is kept in `.lumra-appid` and reused. An id the product's
// Capacitor configuration already carries wins over the stored one (the app
// was built with it); otherwise the stored one is kept; otherwise a new
// "dev.lumra.<name part>.u<16 hex digits>" is made from random bytes. The
// file is rewritten when the chosen id differs from what it held; a failed
// write is ignored, since the configuration the agent writes carries the id
// too. An unreadable file counts as absent.
std::string resolveAndroidAppId(const std::filesystem::path& folder, std::string_view idea);

}  // namespace lumra::app

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/mobile/android_host.h"

namespace lumra::app {

enum class AabSignature { Verified, Unsigned, Unknown };

// What `jarsigner -verify` said, from its standard output, a line break and
// its standard error joined: "jar verified" as whole words in any case is
// verified, "jar is unsigned" is unsigned, anything else unknown.
AabSignature readJarsignerVerdict(std::string_view output);

// Whether the bundle at `relativeAab` (relative to the product `folder`) is
// really signed, asked of jarsigner in English from the search path, then
// JAVA_HOME/bin/jarsigner. The first "verified" wins; otherwise unsigned
// when any of them said so, else unknown (also when none could be started).
// A second jarsigner is asked because the one on the search path may belong
// to an older or broken Java.
AabSignature verifyAabSignature(const AndroidHost& host, const std::filesystem::path& folder,
                                const std::string& relativeAab);

}  // namespace lumra::app

#include "host/toolchain/read_env.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "common/utf8.h"

namespace lumra::host {
namespace {

// Only what the Java and Android checks need; the rest of the environment may
// hold secrets and stays out of the view's reach.
constexpr std::array<std::string_view, 3> kReadable = {"JAVA_HOME", "ANDROID_HOME", "ANDROID_SDK_ROOT"};

}  // namespace

std::optional<std::string> read_env(const std::string& name) {
    bool readable = false;
    for (const auto allowed : kReadable) readable = readable || name == allowed;
    if (!readable) return std::nullopt;
    const char* value = std::getenv(name.c_str());
    if (!value || !*value || !isValidUtf8(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace lumra::host

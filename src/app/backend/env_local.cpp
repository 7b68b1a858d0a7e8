#include "app/backend/env_local.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/pipeline/gates/file_text.h"
#include "app/workspace/unicode_text.h"
#include "common/utf8.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEnvLocal = ".env.local";
constexpr std::string_view kUrlPrefix = "VITE_SUPABASE_URL=";
constexpr std::string_view kAnonKeyPrefix = "VITE_SUPABASE_ANON_KEY=";
constexpr std::string_view kCheckoutPrefix = "VITE_LUMRA_CHECKOUT_URL=";

// The lines of `text` split at "\n" only, so a kept line keeps a "\r" of its
// own; a final newline does not start another line.
std::vector<std::string_view> envLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The value of the first line that is `prefix` followed by at least one
// character, up to the line's end ("\r" ends a line too), trimmed.
std::string envValue(std::string_view text, std::string_view prefix) {
    for (const auto line : envLines(text)) {
        if (!line.starts_with(prefix)) continue;
        auto value = line.substr(prefix.size());
        value = value.substr(0, value.find('\r'));
        if (!value.empty()) return trimmed(value);
    }
    return {};
}

bool isConnectionLine(std::string_view line) {
    return line.starts_with(kUrlPrefix) || line.starts_with(kAnonKeyPrefix);
}

}  // namespace

BackendConnection readEnvLocal(const std::string& folder) {
    const auto text = readFileText(fs::path(folder) / kEnvLocal).value_or("");
    return {envValue(text, kUrlPrefix), envValue(text, kAnonKeyPrefix)};
}

std::optional<BackendConnection> localConnection(const std::string& folder) {
    auto connection = readEnvLocal(folder);
    if (connection.url.empty() || connection.anonKey.empty()) return std::nullopt;
    return connection;
}

bool envLocalHasCheckout(const std::string& folder) {
    const auto text = readFileText(fs::path(folder) / kEnvLocal).value_or("");
    for (const auto line : envLines(text))
        if (line.starts_with(kCheckoutPrefix)) return true;
    return false;
}

Status writeEnvLocal(const std::string& folder, const BackendConnection& connection, [[maybe_unused]] bool payments) {
    const fs::path target = fs::path(folder) / kEnvLocal;
    std::string content = std::string(kUrlPrefix) + connection.url + "\n" + std::string(kAnonKeyPrefix) +
                          connection.anonKey + "\n";
    // The other lines are the user's own settings: a file that exists but
    // cannot be read is left alone rather than replaced without them.
    std::error_code missing;
    const auto previous = readFileText(target);
    if (!previous && fs::symlink_status(target, missing).type() != fs::file_type::not_found)
        return fail(toUtf8Lossy(target.string()) + ": cannot be read, so its other lines cannot be kept");
    const std::string kept = previous.value_or("");
    for (const auto line : envLines(kept)) {
        if (isConnectionLine(line)) continue;
        content.append(line);
        content += '\n';
    }

    return writeFileReplacing(target, content);
}

}  // namespace lumra::app

#include "app/account/install_failure.h"

#include <stdexcept>
#include <vector>

#include "app/workspace/unicode_text.h"
#include "common/js_regex.h"

namespace lumra::app {
namespace {

std::vector<JsRegex> compileAll(std::initializer_list<std::string_view> sources) {
    std::vector<JsRegex> patterns;
    for (const auto source : sources) {
        auto regex = JsRegex::compile(source);
        if (!regex) throw std::logic_error(regex.error());
        patterns.push_back(std::move(regex).value());
    }
    return patterns;
}

// Phrases of downloaders, TLS stacks and the system's resolver, lower case.
const std::vector<JsRegex>& networkPhrases() {
    static const auto patterns = compileAll({
        R"re((couldn'?t|could not) resolve)re",
        "resolve host",
        "failed to connect",
        "connection (timed out|refused|reset)",
        "connection was (closed|reset)",
        "empty reply from server",
        "recv failure",
        "send failure",
        "broken pipe",
        "network is unreachable",
        "no route to host",
        "unable to connect to the remote server",
        "remote name could not be resolved",
        "temporary failure in name resolution",
        "underlying connection was closed",
        "request was aborted",
        "error occurred while sending the request",
        R"re(could not create ssl\/tls secure channel)re",
        "operation has timed out",
        R"re(curl:\s*\(\s*(5|6|7|28|35|52|56)\s*\))re",
        "tls handshake",
        "ssl error",
        "ssl routines",
        "certificate (verify|problem)",
        "offline",
    });
    return patterns;
}

const std::vector<JsRegex>& permissionPhrases() {
    static const auto patterns = compileAll({
        "permission denied",
        "eacces",
        "access is denied",
        "operation not permitted",
        R"re(\bnot permitted\b)re",
        "read-only",
        "readonly file system",
        "no space left",
        "enospc",
        "disk full",
    });
    return patterns;
}

bool anyMatches(const std::vector<JsRegex>& patterns, std::string_view text) {
    for (const auto& pattern : patterns)
        if (pattern.test(text)) return true;
    return false;
}

}  // namespace

std::string_view installFailureKindName(InstallFailureKind kind) {
    switch (kind) {
        case InstallFailureKind::Network: return "network";
        case InstallFailureKind::Permission: return "permission";
        case InstallFailureKind::Partial: return "partial";
        case InstallFailureKind::Generic: return "generic";
    }
    return "generic";
}

InstallFailureKind classifyInstallFailure(std::string_view text, int exitCode) {
    const std::string lower = lowerCased(text);
    if (anyMatches(networkPhrases(), lower)) return InstallFailureKind::Network;
    if (anyMatches(permissionPhrases(), lower)) return InstallFailureKind::Permission;
    return exitCode == 0 ? InstallFailureKind::Partial : InstallFailureKind::Generic;
}

}  // namespace lumra::app

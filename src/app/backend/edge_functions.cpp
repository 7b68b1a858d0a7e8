/*
 * Finds the server functions in a product's folder, reads them within fixed limits, works out
 * which secrets they need and posts them to the service in one JSON request. deployEdgeFunctions
 * runs the whole path: collectEdgeFunctions reads what functionFolders lists, requiredSecretNames
 * scans that code, and sendFunctions uploads it and turns the answer into an outcome.
 * scanRequiredSecretNames starts from the same folder walk but leaves out the upload and its
 * limits.
 */
#include "app/backend/edge_functions.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <variant>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/foundation/diagnostics.h"
#include "app/pipeline/gates/file_text.h"
#include "app/pipeline/gates/fixed_pattern.h"
#include "app/pipeline/gates/source_comments.h"
#include "app/workspace/unicode_text.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The service builds and starts every function of the upload before it
// answers.
constexpr std::chrono::milliseconds kDeployFunctionsTimeout = 120s;

constexpr std::size_t kLongestFunctionName = 56;
// Kept without the slashes, because hasPublicMarker removes them and the blanks behind them before
// it compares: "//@lumra-public" matches as well as "// @lumra-public".
constexpr std::string_view kPublicMarker = "@lumra-public";

// Bytes of a multi-byte UTF-8 character fall in none of these ranges, so a folder name containing
// one is refused.
bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view withoutBlanksAndTabs(std::string_view text) {
    while (!text.empty() && isBlankOrTab(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlankOrTab(text.back())) text.remove_suffix(1);
    return text;
}

// Where the line starting at `at` ends: before "\n", "\r", U+2028 or U+2029,
// the line ends of a script.
std::size_t scriptLineEnd(std::string_view code, std::size_t at) {
    for (; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '\n' || c == '\r') return at;
        // Both separators take three bytes in UTF-8. Near the end of the text substr gives a
        // shorter piece, which does not match.
        if (code.substr(at, 3) == "\xE2\x80\xA8" || code.substr(at, 3) == "\xE2\x80\xA9") return at;
    }
    return code.size();
}

// symlink_status describes a link itself instead of its target, so a link to a directory answers
// false. So does a path that is missing or cannot be examined.
bool isPlainDirectory(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

bool isPlainRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

struct FunctionFolder {
    std::string slug;
    fs::path index;
};

std::string asciiLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The function folders of a product in name order, each with the index.ts
// to read. Names differing only in case count once, as the service sees
// them: the first in name order is kept.
std::vector<FunctionFolder> functionFolders(const fs::path& folder) {
    const fs::path supabase = folder / "supabase";
    const fs::path functions = supabase / "functions";
    // Both levels are tested because symlink_status still follows links earlier in a path: testing
    // "functions" alone would accept one reached through a linked "supabase".
    if (!isPlainDirectory(supabase) || !isPlainDirectory(functions)) return {};

    std::vector<std::string> names;
    std::error_code error;
    // A read error ends the walk without throwing; the names gathered up to then are still used.
    for (fs::directory_iterator it(functions, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified, so sorting makes the result repeatable. Capitals sort before
    // small letters, so of "Api" and "api" it is "Api" that claims the name below.
    std::sort(names.begin(), names.end());

    std::vector<FunctionFolder> found;
    std::set<std::string> taken;
    for (auto& name : names) {
        if (!isEdgeFunctionName(name) || !isPlainDirectory(functions / name)) continue;
        if (!taken.insert(asciiLowerCase(name)).second) continue;
        auto index = functions / name / "index.ts";
        if (!isPlainRegularFile(index)) continue;
        found.push_back({std::move(name), std::move(index)});
    }
    return found;
}

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

bool isPlatformSecret(std::string_view name) {
    return name.starts_with("SUPABASE_") || name.starts_with("SB_") || name.starts_with("DENO_");
}

void addSecretNames(std::string_view code, std::set<std::string>& names) {
    // Group 1 is the opening quote, and \1 demands the same one at the end. Group 2 is the name: a
    // capital, then 1 to 62 capitals, digits or underscores, so "API_KEY" is found and "apiKey" is
    // not. Being static, the pattern is built once.
    static const JsRegex read = fixedPattern(R"re(\bDeno\.env\.get\(\s*(["'`])([A-Z][A-Z0-9_]{1,62})\1\s*\))re");
    const std::string source = withoutComments(code);
    for (auto match = read.exec(source); match; match = read.exec(source, match->end)) {
        const std::string& name = *match->groups[2];
        if (!isPlatformSecret(name)) names.insert(name);
    }
}

// The parse does not throw: text that is not JSON gives a value that is no object, hence an empty
// list. A successful status with such a body therefore counts as Ok in sendFunctions.
std::vector<std::string> failedFunctions(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return {};
    const auto failed = answer.find("failed");
    if (failed == answer.end() || !failed->is_array()) return {};
    std::vector<std::string> names;
    // An entry that is not text is kept as its JSON text, so the list stays non-empty and the
    // upload still counts as failed.
    for (const auto& entry : *failed) names.push_back(entry.is_string() ? entry.get<std::string>() : entry.dump());
    return names;
}

EdgeDeploy sendFunctions(const BackendContext& context, std::string_view clientId,
                         const std::vector<EdgeFunction>& functions) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok() || functions.empty()) return EdgeDeploy::Skipped;

    auto list = nlohmann::json::array();
    for (const auto& function : functions)
        list.push_back({{"slug", function.slug}, {"code", function.code}, {"verifyJwt", function.verifyJwt}});
    const auto result = context.http.send({
        .method = "POST",
        .url = context.cloud.url(endpoints::kBackendDeployFunctions),
        .headers = std::move(headers).value(),
        .body = jsonText({{"clientId", clientId}, {"functions", std::move(list)}}),
        .timeout = kDeployFunctionsTimeout,
    });
    if (const auto* error = std::get_if<TransportError>(&result)) {
        diagnose("[lumra] edge-function deploy network error (non-fatal): " + error->message);
        return EdgeDeploy::Skipped;
    }
    const auto& response = std::get<HttpResponse>(result);
    // Tested before the general check, which would report a service without this endpoint as
    // Failed.
    if (response.status == 404) return EdgeDeploy::Skipped;
    if (!response.successful()) {
        diagnose("[lumra] edge-function deploy failed (" + std::to_string(response.status) + ")");
        return EdgeDeploy::Failed;
    }
    // A successful status covers the request as a whole; one function named in the answer is
    // enough to make the outcome Failed.
    return failedFunctions(response.body).empty() ? EdgeDeploy::Ok : EdgeDeploy::Failed;
}

}  // namespace

bool isEdgeFunctionName(std::string_view name) {
    // The empty test must come first, since front() and back() are undefined on an empty view.
    if (name.empty() || name.size() > kLongestFunctionName) return false;
    if (!isAsciiLetterOrDigit(name.front()) || !isAsciiLetterOrDigit(name.back())) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isAsciiLetterOrDigit(c) || c == '_' || c == '-'; });
}

bool hasPublicMarker(std::string_view code) {
    for (std::size_t at = 0;;) {
        const std::size_t end = scriptLineEnd(code, at);
        const std::string_view line = withoutBlanksAndTabs(code.substr(at, end - at));
        // The marker has to be the whole line: neither "// @lumra-public yes" nor a marker behind
        // code on the same line counts.
        if (line.starts_with("//") && withoutBlanksAndTabs(line.substr(2)) == kPublicMarker) return true;
        if (end == code.size()) return false;
        // Steps over the line end: one byte for "\n" or "\r", three for the Unicode separators.
        // "\r\n" yields an extra empty line, which matches nothing.
        at = end + (code[end] == '\n' || code[end] == '\r' ? 1 : 3);
    }
}

std::vector<EdgeFunction> collectEdgeFunctions(const fs::path& folder) {
    std::vector<EdgeFunction> functions;
    std::size_t total = 0;
    for (auto& each : functionFolders(folder)) {
        // Counts accepted functions, so a folder passed over below uses up no place.
        if (functions.size() == kMaxEdgeFunctions) break;
        // Measured before reading so a huge file is never loaded whole.
        std::error_code error;
        const auto size = fs::file_size(each.index, error);
        if (error || size > kMaxEdgeFunctionBytes) continue;
        auto code = readFileText(each.index);
        // The size is tested again because the file may have changed since it was measured.
        if (!code || code->size() > kMaxEdgeFunctionBytes || isBlank(*code)) continue;
        // Exactly reaching the limit is allowed: four functions of 512 KiB fill the 2 MiB, and a
        // fifth ends the loop. Smaller functions later in the order are not tried.
        if (total + code->size() > kMaxEdgeFunctionsBytes) break;
        total += code->size();
        // Must be read before the code is moved into the list on the next line.
        const bool isPublic = hasPublicMarker(*code);
        functions.push_back({std::move(each.slug), std::move(*code), !isPublic});
    }
    return functions;
}

std::vector<std::string> requiredSecretNames(const std::vector<EdgeFunction>& functions) {
    std::set<std::string> names;
    for (const auto& function : functions) addSecretNames(function.code, names);
    return {names.begin(), names.end()};
}

std::vector<std::string> scanRequiredSecretNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& each : functionFolders(folder)) {
        // An unreadable index.ts is skipped and the others still count.
        if (const auto code = readFileText(each.index)) addSecretNames(*code, names);
    }
    return {names.begin(), names.end()};
}

// The underscore is part of each prefix and case matters: "STRIPE_KEY" qualifies, "STRIPEKEY" and
// "stripe_key" do not.
bool paymentSecret(std::string_view name) {
    return name.starts_with("STRIPE_") || name.starts_with("IYZICO_") || name.starts_with("IYZIPAY_");
}

EdgeDeployResult deployEdgeFunctions(const BackendContext& context, std::string_view clientId,
                                     const fs::path& folder) {
    std::vector<EdgeFunction> functions;
    EdgeDeployResult result;
    try {
        functions = collectEdgeFunctions(folder);
        // Set before the upload, so the caller learns the names even when the outcome is Failed or
        // Skipped.
        result.secretNames = requiredSecretNames(functions);
    } catch (...) {
        reportCurrentException("edge-function collect");
        return {EdgeDeploy::Skipped, {}};
    }
    try {
        result.outcome = sendFunctions(context, clientId, functions);
    } catch (...) {
        // The outcome was not assigned, so it keeps its default Skipped, while the secret names
        // already found are still returned.
        reportCurrentException("edge-function deploy");
    }
    return result;
}

}  // namespace lumra::app

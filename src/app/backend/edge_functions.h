#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backend/backend_context.h"
#include "common/enum_names.h"

namespace lumra::app {

// Server-side code of a product: supabase/functions/<slug>/index.ts.
struct EdgeFunction {
    std::string slug;
    std::string code;
    // False only for a function whose code carries the public marker line
    // "// @lumra-public": it answers callers without a signed-in user.
    bool verifyJwt = true;
    bool operator==(const EdgeFunction&) const = default;
};

// What one upload may carry.
inline constexpr std::size_t kMaxEdgeFunctions = 20;
inline constexpr std::size_t kMaxEdgeFunctionBytes = 512 * 1024;
inline constexpr std::size_t kMaxEdgeFunctionsBytes = 2 * 1024 * 1024;

// Whether `name` may name a function folder: 1 to 56 ASCII letters, digits,
// "_" and "-", beginning and ending with a letter or a digit.
bool isEdgeFunctionName(std::string_view name);

// Whether some line of `code` is the public marker alone (blanks and tabs
// around it allowed).
bool hasPublicMarker(std::string_view code);

// The functions of the product in `folder`, taken in name order so the same
// folder always gives the same upload: at most kMaxEdgeFunctions; a folder
// with an invalid name, a blank or unreadable index.ts or one larger than
// kMaxEdgeFunctionBytes is passed over, and collecting stops before the
// function that would bring the total above kMaxEdgeFunctionsBytes. Symbolic
// links are never followed (neither the folders on the way nor a function
// folder or its index.ts), so nothing outside the product is uploaded.
std::vector<EdgeFunction> collectEdgeFunctions(const std::filesystem::path& folder);

// The names of the secrets the functions read with Deno.env.get("NAME")
// (any of the three quotes, blanks inside the parentheses allowed), comments
// left out. Names the platform provides itself (SUPABASE_, SB_, DENO_) are
// not included. Sorted, each once.
std::vector<std::string> requiredSecretNames(const std::vector<EdgeFunction>& functions);

// The required secret names of every function folder of the product in
// `folder`, without the count and size limits of an upload: for a product
// reopened with a backend, whose last upload is not at hand.
std::vector<std::string> scanRequiredSecretNames(const std::filesystem::path& folder);

// Whether a secret belongs to a payment provider the product's own functions
// talk to (STRIPE_, IYZICO_, IYZIPAY_).
bool paymentSecret(std::string_view name);

enum class EdgeDeploy { Ok, Failed, Skipped };

struct EdgeDeployResult {
    EdgeDeploy outcome = EdgeDeploy::Skipped;
    std::vector<std::string> secretNames;
    bool operator==(const EdgeDeployResult&) const = default;
};

// Uploads the product's functions and answers the secret names they need.
// Skipped without functions, without an account token, when the service does
// not offer functions (404) or cannot be reached; Failed when the service
// refuses the upload or names functions that failed. Never throws: a failed
// upload must not stop a build, a change or a publish.
EdgeDeployResult deployEdgeFunctions(const BackendContext& context, std::string_view clientId,
                                     const std::filesystem::path& folder);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::EdgeDeploy> {
    static constexpr std::array<std::pair<app::EdgeDeploy, std::string_view>, 3> table{{
        {app::EdgeDeploy::Ok, "ok"}, {app::EdgeDeploy::Failed, "failed"}, {app::EdgeDeploy::Skipped, "skipped"}}};
};

}  // namespace lumra

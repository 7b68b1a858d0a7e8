#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backend/backend_context.h"
#include "app/publish/upload_entry.h"
#include "common/enum_names.h"
#include "common/result.h"

namespace lumra::app {

// How long each publish request may take before it counts as failed.
inline constexpr std::chrono::milliseconds kSlugCheckTimeout{15000};
inline constexpr std::chrono::milliseconds kDeployTimeout{120000};
inline constexpr std::chrono::milliseconds kDeployVerifyTimeout{25000};

// The service's opinion of an address name. Unknown when it could not be
// asked; the user may still try the name then.
enum class SlugAvailability { Available, Taken, Invalid, Unknown };

// Asks whether `slug` is free for the product `clientId`. Never fails: no
// token, no answer, a refusal or an answer without a boolean `available` all
// count as Unknown.
SlugAvailability checkSlug(const BackendContext& context, std::string_view clientId, std::string_view slug,
                           std::chrono::milliseconds timeout = kSlugCheckTimeout);

struct DeployRequest {
    std::string clientId;
    // Sent as given; the caller cuts the product's idea to its first 200
    // characters.
    std::string idea;
    // None lets the service choose the address.
    std::optional<std::string> slug;
    // The product signs visitors in anonymously, so the service turns that on
    // for the hosted backend.
    bool anonymous = false;
    std::vector<UploadEntry> files;
};

struct DeployAnswer {
    std::string url;  // always "https://..."
    std::vector<std::string> warnings;
    bool operator==(const DeployAnswer&) const = default;
};

// Uploads a built product. Failures are machine codes: "lumra-auth-required"
// without a token, "deploy-timeout" and "deploy-network" without an answer,
// "no-url" for a success without an https address, and a code for each
// refusal of the service (e.g. "ship-required", "slug-invalid", else
// "deploy-failed-" and the status).
Result<DeployAnswer> uploadDeploy(const BackendContext& context, const DeployRequest& request,
                                  std::chrono::milliseconds timeout = kDeployTimeout);

// The service's checks of the live product after a publish; none when they
// could not be asked for, whatever the reason.
std::vector<std::string> verifyDeploy(const BackendContext& context, std::string_view clientId,
                                      std::chrono::milliseconds timeout = kDeployVerifyTimeout);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::SlugAvailability> {
    static constexpr std::array<std::pair<app::SlugAvailability, std::string_view>, 4> table{{
        {app::SlugAvailability::Available, "available"},
        {app::SlugAvailability::Taken, "taken"},
        {app::SlugAvailability::Invalid, "invalid"},
        {app::SlugAvailability::Unknown, "unknown"},
    }};
};

}  // namespace lumra

#pragma once

#include <optional>
#include <string>

#include "app/cloud/http_message.h"
#include "common/result.h"

namespace lumra::app {

// The headers of an authenticated request with a JSON body: the account token
// and the JSON content type. Fails with "Lumra token yok" without a token.
Result<HttpHeaders> cloudJsonHeaders(const std::optional<std::string>& lumraToken);

// The account token followed by `extra`; an extra header of the same name
// replaces the token header. Fails with "lumra-auth-required" without a token.
Result<HttpHeaders> cloudAuthHeaders(const std::optional<std::string>& lumraToken, const HttpHeaders& extra = {});

}  // namespace lumra::app

#pragma once

#include <string>

#include "cloud_standin.h"

namespace lumra::fakes {

// Pieces every endpoint of the stand-in answers with.

inline bool signedIn(const RecordedRequest& request) {
    const auto token = request.header("x-api-key");
    return token && !token->empty();
}

inline StandInOutcome unauthorised() { return StandInOutcome::json(401, {{"error", "unauthorized"}}); }

inline StandInOutcome badRequest(const std::string& error) { return StandInOutcome::json(400, {{"error", error}}); }

// The request's body when it is a JSON object, else null.
inline nlohmann::json jsonObjectBody(const RecordedRequest& request) {
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    return body.is_object() ? body : nlohmann::json();
}

inline bool stringMember(const nlohmann::json& object, const char* name) {
    return object.is_object() && object.contains(name) && object[name].is_string();
}

}  // namespace lumra::fakes

/*
 * Turns the answer to a refused request into an Error, trying the mapper's code before the
 * server's own text.
 */
#include "app/cloud/response_error.h"

#include <nlohmann/json.hpp>

namespace lumra::app {
namespace {

std::optional<std::string> textMember(const nlohmann::json& body, const char* name) {
    if (!body.is_object()) return std::nullopt;
    const auto found = body.find(name);
    if (found == body.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

Error raiseResponseError(const HttpResponse& response, std::string_view fallback, const ResponseErrorMapper& mapper) {
    // With exceptions turned off, a body that does not parse gives a value that is no object, so
    // both members count as absent.
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    const auto error = textMember(body, "error");
    if (mapper) {
        if (auto code = mapper(response.status, error, textMember(body, "code"))) return fail(std::move(*code));
    }
    // An empty `error` still reaches the mapper as present, but here it gives way to the fallback.
    const bool hasText = error && !error->empty();
    return fail((hasText ? *error : std::string(fallback)) + " (" + std::to_string(response.status) + ")");
}

}  // namespace lumra::app

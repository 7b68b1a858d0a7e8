/*
 * Asks the cloud service for a product's checkup or its repair and turns the answer into a result.
 * Both requests build their headers first, send on the calling thread and pass through the same
 * reading of the answer, so each failure ends as an empty optional without its cause. The parser
 * checks each field's type before reading it, so an answer of an unexpected shape does not throw.
 */
#include "app/product/checkup/checkup_requests.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/url_encoding.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

bool exactlyTrue(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    // The type test comes first because get<bool>() throws on other types; the text "true" and the
    // number 1 both count as false.
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

CheckupLevel levelOf(const std::string& text) {
    if (text == "ok") return CheckupLevel::Ok;
    if (text == "warn") return CheckupLevel::Warn;
    return CheckupLevel::Unknown;
}

std::optional<CheckupFinding> findingOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto code = entry.find("code");
    const auto level = entry.find("level");
    // The text check must stand before get_ref, which throws when the value is not a string.
    if (code == entry.end() || !code->is_string() || code->get_ref<const std::string&>().empty()) return std::nullopt;
    if (level == entry.end() || !level->is_string()) return std::nullopt;
    return CheckupFinding{code->get<std::string>(), levelOf(level->get<std::string>())};
}

std::optional<CheckupResult> answerOf(const HttpResult& result) {
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return std::nullopt;
    return parseCheckupResult(response->body);
}

}  // namespace

std::optional<CheckupResult> parseCheckupResult(std::string_view body) {
    // With exceptions turned off, broken JSON gives a discarded value, which is no object and so
    // fails the next test.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    CheckupResult result;
    const auto verdict = json.find("verdict");
    if (verdict != json.end() && verdict->is_string()) result.verdict = levelOf(verdict->get<std::string>());
    result.fixable = exactlyTrue(json, "fixable");
    result.repairFailed = exactlyTrue(json, "repairFailed");
    // A missing list leaves the findings empty and the result valid. From [{"code": "a", "level":
    // "bad"}, {"code": "b"}] one finding remains, "a" with level Unknown, as the second entry has
    // no level.
    if (const auto findings = json.find("findings"); findings != json.end()) {
        if (!findings->is_array()) return std::nullopt;
        for (const auto& entry : *findings)
            if (auto finding = findingOf(entry)) result.findings.push_back(std::move(*finding));
    }
    if (const auto checkedAt = json.find("checkedAt"); checkedAt != json.end() && checkedAt->is_string())
        result.checkedAt = checkedAt->get<std::string>();
    return result;
}

std::optional<CheckupResult> fetchCheckup(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return std::nullopt;
    return answerOf(context.http.send({
        .method = "GET",
        .url = context.cloud.url(std::string(endpoints::kBackendCheckup) + "?clientId=" + encodeUriComponent(clientId)),
        .headers = std::move(headers).value(),
        .timeout = kCheckupTimeout,
    }));
}

std::optional<CheckupResult> repairCheckup(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return std::nullopt;
    // Waits up to 120 s, four times as long as a check, so it should run where blocking does no
    // harm.
    return answerOf(context.http.send({
        .method = "POST",
        .url = context.cloud.url(endpoints::kBackendCheckup),
        .headers = std::move(headers).value(),
        .body = jsonText(nlohmann::json{{"clientId", clientId}}),
        .timeout = kRepairTimeout,
    }));
}

}  // namespace lumra::app

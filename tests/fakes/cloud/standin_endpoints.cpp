/*
 * Answers a fixed set of cloud endpoints from canned JSON, with no state kept between requests.
 * standInEndpoints() holds the table of method, path and handler; a handler gets the recorded
 * request and returns a whole outcome. Apart from the configuration and the account page, each
 * handler checks the sign-in first, then whatever it needs from the query or body, and only then
 * gives its 200 answer. So a malformed request without a sign-in is unauthorised, not a bad
 * request. Nothing sent to one endpoint changes what another answers later.
 */
#include "cloud_standin.h"

#include "app/cloud/url_encoding.h"
#include "standin_answers.h"

namespace lumra::fakes {
namespace {

StandInOutcome config(const RecordedRequest&) {
    return StandInOutcome::json(200, {{"managedAi", true}, {"ecosystem", false}});
}

StandInOutcome telemetryLoop(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    // accept() checks only the syntax and builds no value, so a bare number or an empty object
    // passes, while an empty body is refused.
    if (!nlohmann::json::accept(request.body)) return badRequest("invalid json");
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome backendDeletePreview(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    if (!request.queryValue("clientId")) return badRequest("clientId required");
    return StandInOutcome::json(200, {{"hostingOpen", false}, {"backend", true}, {"deployed", false}});
}

StandInOutcome backendDelete(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    // With exceptions turned off, broken JSON gives a discarded value instead of a throw. That
    // value is not an object, so it meets the same refusal as a body of the wrong shape.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    // The order matters: body is const, and operator[] on a const object needs the key to exist,
    // so contains() has to come first.
    if (!body.is_object() || !body.contains("clientId") || !body["clientId"].is_string())
        return badRequest("clientId required");
    return StandInOutcome::json(200, {{"ok", true}});
}

// Until a test scripts the phone's answer, a decision stays pending.
StandInOutcome decisionCreate(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("clientId") || !body["clientId"].is_string() ||
        body.value("kind", "") != "spec_approval")
        return badRequest("clientId and kind spec_approval required");
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome decisionStatus(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    // Pending for any id, even one that decisionCreate never saw or decisionSettle has just
    // approved.
    return StandInOutcome::json(200, {{"status", "pending"}});
}

StandInOutcome decisionSettle(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    // value() throws on anything but an object, so other bodies are turned into an empty status
    // here and refused by the check below.
    const auto status = body.is_object() ? body.value("status", "") : "";
    if (status != "approved" && status != "cancelled")
        return badRequest("status must be approved or cancelled");
    return StandInOutcome::json(200, {{"ok", true}});
}

// Until a test scripts otherwise (answerFirst), every product is found
// healthy, and a repair has nothing to do.
StandInOutcome healthyCheckup() {
    auto findings = nlohmann::json::array();
    for (const char* code : {"published", "live_health", "backend_ready", "signup_confirm", "email_setup",
                             "email_quota", "link_address", "stranded_users"})
        findings.push_back({{"code", code}, {"level", "ok"}});
    // checkedAt is a constant, so two checkups compare equal and do not depend on the clock.
    return StandInOutcome::json(200, {{"verdict", "ok"},
                                      {"fixable", false},
                                      {"repairFailed", false},
                                      {"findings", findings},
                                      {"checkedAt", "2026-11-20T09:30:00Z"}});
}

StandInOutcome checkupRead(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    if (!request.queryValue("clientId")) return badRequest("clientId required");
    return healthyCheckup();
}

StandInOutcome checkupRepair(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    // A repair names its product in the body, where a read takes it from the query; the answer is
    // the same for both.
    if (!stringMember(jsonObjectBody(request), "clientId")) return badRequest("clientId required");
    return healthyCheckup();
}

// A repair's result; tests read what came through the recorded requests.
StandInOutcome selfHealNotify(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    const auto body = jsonObjectBody(request);
    if (!stringMember(body, "flow") || !body.contains("ok") || !body["ok"].is_boolean())
        return badRequest("flow and ok required");
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome accountBalance(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    return StandInOutcome::json(200, {{"balanceMicros", 25'000'000}});
}

StandInOutcome accountRevoke(const RecordedRequest& request) {
    if (!signedIn(request)) return unauthorised();
    return StandInOutcome::json(200, {{"ok", true}});
}

// The account page. Opened for a desktop sign-in (`desktop` carries the
// app's state), it signs the visitor in at once and hands the token back
// by opening the returning link, as the real page does after its login.
StandInOutcome accountPage(const RecordedRequest& request) {
    const auto state = request.queryValue("desktop");
    if (!state) return StandInOutcome::text(200, "<!doctype html><title>Account</title><h1>Account</h1>");
    // Both values are percent-encoded because they sit in a query inside a quoted attribute: a
    // state of a&b travels as a%26b and comes back whole instead of ending at the ampersand.
    const std::string link = "lumra://auth?token=" + app::encodeUriComponent(kStandInAccountToken) +
                             "&state=" + app::encodeUriComponent(*state);
    return StandInOutcome::text(200, "<!doctype html><title>Signed in</title>"
                                     "<p>Signed in. <a id=\"return\" href=\"" + link + "\">Back to Lumra</a></p>"
                                     "<script>location.href = document.getElementById('return').href;</script>");
}

}  // namespace

// A test scripts the phone's answers for one decision with
// CloudStandIn::answer("GET", decisionPath(id), {decisionAnswer("pending"), ...}).
StandInOutcome decisionAnswer(const std::string& status) { return StandInOutcome::json(200, {{"status", status}}); }

const std::vector<Endpoint>& standInEndpoints() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Rows may share a path, as the two for a decision do, and differ by method.
    static const std::vector<Endpoint> endpoints{
        {"GET", "/api/config", config},
        {"POST", "/api/telemetry/loop", telemetryLoop},
        {"GET", "/api/backend/delete", backendDeletePreview},
        {"POST", "/api/backend/delete", backendDelete},
        {"GET", "/api/backend/checkup", checkupRead},
        {"POST", "/api/backend/checkup", checkupRepair},
        {"POST", "/api/self-heal/notify", selfHealNotify},
        {"POST", "/api/decisions", decisionCreate},
        {"GET", "/api/decisions/:id", decisionStatus},
        {"PATCH", "/api/decisions/:id", decisionSettle},
        {"GET", "/api/account/balance", accountBalance},
        {"POST", "/api/account/revoke", accountRevoke},
        {"GET", "/account", accountPage},
    };
    return endpoints;
}

}  // namespace lumra::fakes

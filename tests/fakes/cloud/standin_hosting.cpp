/*
 * Imitates publishing in memory: it validates an upload, decodes its files and serves them back by
 * host name. answer() takes the API requests, checks the sign-in and passes them to the method for
 * the endpoint; site() serves the stored files. Both work on two maps guarded by one mutex,
 * products_ by product id and sites_ by slug, joined by the slug a product holds. publish() keeps
 * the two in step, and a product counts as published once it has a slug. A product's first publish
 * needs an earlier visit to the fee page.
 */
#include "standin_hosting.h"

#include <openssl/evp.h>

#include <algorithm>
#include <regex>

#include "app/cloud/url_encoding.h"
#include "host/startup/web_assets.h"
#include "standin_answers.h"

namespace lumra::fakes {
namespace {

// Both limits are inclusive: 2000 files or exactly 52,428,800 decoded bytes still pass.
constexpr std::size_t kMaxFiles = 2000;
constexpr std::size_t kMaxDecodedBytes = 50u * 1024 * 1024;

bool validSlug(const std::string& slug) {
    // The pattern alone would take a single character, since its second part is optional, so the
    // size check sets the lower bound of 3. The upper bounds agree: 1 + 61 + 1 = 63. The pattern
    // also lets a doubled hyphen through, hence the separate search: a-b passes, a--b does not.
    static const std::regex pattern("^[a-z0-9](?:[a-z0-9-]{1,61}[a-z0-9])?$");
    return slug.size() >= 3 && slug.size() <= 63 && slug.find("--") == std::string::npos &&
           std::regex_match(slug, pattern);
}

// A relative "/"-separated path of plain segments.
bool validFilePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    while (true) {
        const auto end = path.find('/', start);
        // The last segment runs to the end of the text. For docs/ the final pass starts at 5, gets
        // an empty segment and refuses, so a path cannot name a folder; a//b fails the same way on
        // its middle segment.
        const auto segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment.empty() || segment == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Standard Base64 with padding: its length is a multiple of four and "="
// only ends it.
bool validBase64(const std::string& text) {
    // Empty text passes, so an upload may hold an empty file.
    if (text.size() % 4 != 0) return false;
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) return false;
    // Only the padding at the end is left out of the scan, so an = further in is refused here. The
    // cast is needed because isalnum() is undefined for a negative char.
    return std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
    });
}

std::size_t decodedSize(const std::string& base64) {
    if (base64.empty()) return 0;
    // Each = stands for one byte missing from the last group of three: TWE= gives 4 / 4 * 3 - 1 =
    // 2 bytes, TQ== gives 1.
    const std::size_t padding = base64.ends_with("==") ? 2 : base64.ends_with('=') ? 1 : 0;
    return base64.size() / 4 * 3 - padding;
}

// `base64` passed validBase64().
std::string decoded(const std::string& base64) {
    // EVP_DecodeBlock writes three bytes for every four characters and turns padding into zero
    // bytes, so the buffer needs the full size first and is cut to the real size afterwards.
    // Without the cut, a file encoded as TQ== would end in two stray zeros.
    std::string bytes(base64.size() / 4 * 3, '\0');
    if (!base64.empty())
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
    bytes.resize(decodedSize(base64));
    return bytes;
}

StandInOutcome tooLarge(const std::string& error) { return StandInOutcome::json(413, {{"error", error}}); }

bool hasStrings(const nlohmann::json& body, std::initializer_list<const char*> names) {
    return std::all_of(names.begin(), names.end(), [&](const char* name) { return stringMember(body, name); });
}

std::optional<std::string> productIdOf(const nlohmann::json& body) {
    if (!stringMember(body, "clientId") || body["clientId"].get<std::string>().empty()) return std::nullopt;
    return body["clientId"].get<std::string>();
}

// The upload's files when the body has the upload's shape.
const nlohmann::json* uploadedFiles(const nlohmann::json& body) {
    // The slug must be present but may be null, which publish() reads as keeping the current one;
    // anonymous may be left out. The result points into body, so the caller has to keep body alive
    // while it uses the files.
    const bool shaped = productIdOf(body) && stringMember(body, "idea") && body.contains("slug") &&
                        (body["slug"].is_null() || body["slug"].is_string()) &&
                        (!body.contains("anonymous") || body["anonymous"].is_boolean()) && body.contains("files") &&
                        body["files"].is_array();
    if (!shaped) return nullptr;
    for (const auto& file : body["files"])
        if (!hasStrings(file, {"path", "contentBase64"})) return nullptr;
    return &body["files"];
}

// The refusal of the upload's files, if any.
std::optional<StandInOutcome> refusedFiles(const nlohmann::json& files) {
    if (files.empty()) return badRequest("files empty");
    if (files.size() > kMaxFiles) return tooLarge("too many files");
    std::size_t total = 0;
    bool hasIndex = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto path = files[i]["path"].get<std::string>();
        const auto& content = files[i]["contentBase64"].get_ref<const std::string&>();
        const auto field = "files[" + std::to_string(i) + "].";
        if (!validFilePath(path)) return badRequest(field + "path invalid");
        if (!validBase64(content)) return badRequest(field + "contentBase64 invalid");
        total += decodedSize(content);
        hasIndex = hasIndex || path == "index.html";
    }
    // Checked after the loop, so a bad path or bad Base64 in any file is reported ahead of the
    // total size, and the size ahead of a missing index.html.
    if (total > kMaxDecodedBytes) return tooLarge("payload too large");
    if (!hasIndex) return badRequest("index.html required");
    return std::nullopt;
}

}  // namespace

StandInHosting::StandInHosting(std::string hostingDomain) : hostingDomain_(std::move(hostingDomain)) {}

std::optional<StandInOutcome> StandInHosting::answer(const RecordedRequest& request, const std::string& baseUrl,
                                                     std::uint16_t httpsPort) {
    const std::string& method = request.method;
    const std::string& path = request.path;
    // This page and the admin page are answered ahead of the sign-in check. Opening the fee page
    // is itself the payment, and it creates the product's entry if there is none yet. An /account
    // request without ship gets no answer here.
    if (method == "GET" && path == "/account" && request.queryValue("ship")) {
        std::lock_guard lock(mutex_);
        products_[*request.queryValue("ship")].feePaid = true;
        return StandInOutcome::text(200, "<!doctype html><title>Publish fee</title><p>Paid. You can publish now.</p>");
    }
    if (method == "GET" && path == "/admin-login")
        return StandInOutcome::text(200, "<!doctype html><title>Admin</title><p>Signed in as admin.</p>");

    using Handler = StandInOutcome (StandInHosting::*)(const RecordedRequest&);
    // Handlers that need nothing but the request go in this table. publish() and adminLink() also
    // take a port or an address, so they are called by hand below and their paths are listed in
    // known.
    static const std::map<std::pair<std::string, std::string>, Handler> posts{
        {{"POST", "/api/deploy/verify"}, &StandInHosting::verify},
        {{"POST", "/api/backend/deploy-functions"}, &StandInHosting::deployFunctions},
        {{"POST", "/api/backend/function-secrets"}, &StandInHosting::saveSecret},
        {{"POST", "/api/backend/payments-config"}, &StandInHosting::configurePayments},
    };
    const auto handler = posts.find({method, path});
    const bool known = handler != posts.end() || (method == "POST" && path == "/api/deploy") ||
                       (method == "POST" && path == "/api/backend/admin-link") ||
                       (method == "GET" && (path == "/api/deploy/check" || path == "/api/billing/hosting-status" ||
                                            path == "/api/backend/health"));
    // Unknown paths leave before the sign-in check, so that a request for some other endpoint gets
    // no answer instead of a refusal.
    if (!known) return std::nullopt;
    if (!signedIn(request)) return unauthorised();
    if (handler != posts.end()) return (this->*handler->second)(request);
    if (path == "/api/deploy") return publish(request, httpsPort);
    if (path == "/api/backend/admin-link") return adminLink(request, baseUrl);
    if (path == "/api/deploy/check") return checkSlug(request);
    if (!request.queryValue("clientId")) return badRequest("clientId required");
    if (path == "/api/backend/health") return health(*request.queryValue("clientId"));
    return StandInOutcome::json(200, {{"status", "none"}, {"gift", false}, {"freeUntil", nullptr}, {"suspended", false}});
}

StandInOutcome StandInHosting::publish(const RecordedRequest& request, std::uint16_t httpsPort) {
    const auto body = jsonObjectBody(request);
    const nlohmann::json* files = uploadedFiles(body);
    if (!files) return badRequest("clientId, idea, slug and files [{path, contentBase64}] required");
    if (auto refused = refusedFiles(*files)) return *refused;
    const auto clientId = *productIdOf(body);

    // Held from the slug check to the end, so two uploads cannot both find a slug free and then
    // take it. The checks that need only the body are done before.
    std::lock_guard lock(mutex_);
    Product& product = products_[clientId];
    std::string slug;
    // Null keeps the slug of the last publish, so it cannot be used for the first one.
    if (body["slug"].is_null()) {
        if (!product.slug) return badRequest("slug required");
        slug = *product.slug;
    } else {
        slug = body["slug"].get<std::string>();
        if (!validSlug(slug)) return badRequest("slug invalid");
        if (takenByAnother(slug, clientId)) return badRequest("slug taken");
    }
    // The fee is asked for once: after the first publish the slug is set and stays set. The slug
    // checks come earlier, so a bad or taken slug is reported even when the fee is unpaid.
    if (!product.slug && !product.feePaid) return StandInOutcome::json(402, {{"error", "ship_required"}});

    // The new set replaces the old one whole, so files missing from this upload vanish from the
    // site. A path listed twice keeps the later content.
    std::map<std::string, std::string> site;
    for (const auto& file : *files) site[file["path"].get<std::string>()] = decoded(file["contentBase64"]);
    // On a move to another slug the old site goes. The old slug becomes free as well, because
    // takenByAnother() looks only at the slug a product holds now.
    if (product.slug && *product.slug != slug) sites_.erase(*product.slug);
    sites_[slug] = std::move(site);
    product.slug = slug;
    // The scripted report is used up here, after the last refusal, so a refused upload leaves it
    // waiting for the next try. verify() later reads it from last.
    product.last = product.next.value_or(PublishReport{});
    product.next.reset();
    return StandInOutcome::json(200, {{"url", "https://" + slug + "." + hostingDomain_ + ":" +
                                                  std::to_string(httpsPort) + "/"},
                                      {"warnings", product.last.warnings}});
}

// A published product answers as up; a test scripts it down or unknown.
StandInOutcome StandInHosting::health(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    const auto found = products_.find(clientId);
    if (found == products_.end() || !found->second.slug)
        return StandInOutcome::json(200, {{"deployed", false}, {"health", "unknown"}});
    return StandInOutcome::json(200, {{"deployed", true}, {"health", "healthy"}});
}

StandInOutcome StandInHosting::verify(const RecordedRequest& request) {
    const auto clientId = productIdOf(jsonObjectBody(request));
    if (!clientId) return badRequest("clientId required");
    std::lock_guard lock(mutex_);
    const auto found = products_.find(*clientId);
    if (found == products_.end() || !found->second.slug)
        return StandInOutcome::json(200, {{"warnings", nlohmann::json::array()}});
    const PublishReport& last = found->second.last;
    // The delay travels with the outcome; nothing waits here while the mutex is held.
    return StandInOutcome::json(200, {{"warnings", last.verify}}, last.verifyDelay);
}

StandInOutcome StandInHosting::checkSlug(const RecordedRequest& request) const {
    const auto slug = request.queryValue("slug");
    const auto clientId = request.queryValue("clientId");
    if (!slug || !clientId) return badRequest("slug and clientId required");
    if (!validSlug(*slug)) return StandInOutcome::json(200, {{"available", false}, {"reason", "invalid"}});
    std::lock_guard lock(mutex_);
    // A product's own slug counts as available to it.
    if (takenByAnother(*slug, *clientId)) return StandInOutcome::json(200, {{"available", false}, {"reason", "taken"}});
    return StandInOutcome::json(200, {{"available", true}});
}

StandInOutcome StandInHosting::deployFunctions(const RecordedRequest& request) {
    const auto body = jsonObjectBody(request);
    const auto clientId = productIdOf(body);
    bool shaped = clientId && body.contains("functions") && body["functions"].is_array();
    if (shaped)
        for (const auto& function : body["functions"])
            shaped = shaped && hasStrings(function, {"slug", "code"}) && function.contains("verifyJwt") &&
                     function["verifyJwt"].is_boolean();
    if (!shaped) return badRequest("clientId and functions [{slug, code, verifyJwt}] required");
    std::lock_guard lock(mutex_);
    // Replaces the whole list, so functions left out of this request are gone.
    products_[*clientId].functions = body["functions"];
    return StandInOutcome::json(200, {{"failed", nlohmann::json::array()}});
}

StandInOutcome StandInHosting::saveSecret(const RecordedRequest& request) {
    const auto body = jsonObjectBody(request);
    const auto clientId = productIdOf(body);
    if (!clientId || !hasStrings(body, {"secretName", "secretValue"}) || body["secretName"].get<std::string>().empty())
        return badRequest("clientId, secretName and secretValue required");
    std::lock_guard lock(mutex_);
    // Adds or overwrites one name and keeps the others; an empty value is accepted, an empty name
    // is not.
    products_[*clientId].secrets[body["secretName"]] = body["secretValue"];
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome StandInHosting::configurePayments(const RecordedRequest& request) {
    const auto body = jsonObjectBody(request);
    const auto clientId = productIdOf(body);
    const auto oneOf = [&](const char* name, std::initializer_list<const char*> values) {
        return stringMember(body, name) &&
               std::any_of(values.begin(), values.end(), [&](const char* value) { return body[name] == value; });
    };
    // Each member is checked for presence and type before it is read, because get() throws on a
    // wrong type. An amount of 1999 passes; 0, -5 and 19.99 do not.
    const bool valid = clientId && hasStrings(body, {"stripeSecret", "stripeWebhookSecret"}) &&
                       !body["stripeSecret"].get<std::string>().empty() &&
                       !body["stripeWebhookSecret"].get<std::string>().empty() && body.contains("amountCents") &&
                       body["amountCents"].is_number_integer() && body["amountCents"].get<long long>() > 0 &&
                       oneOf("currency", {"usd", "eur", "try"}) && oneOf("interval", {"month", "year"});
    if (!valid)
        return badRequest("clientId, stripeSecret, stripeWebhookSecret, amountCents (a positive integer), "
                          "currency (usd, eur, try) and interval (month, year) required");
    std::lock_guard lock(mutex_);
    nlohmann::json settings = body;
    settings.erase("clientId");
    products_[*clientId].payments = std::move(settings);
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome StandInHosting::adminLink(const RecordedRequest& request, const std::string& baseUrl) {
    const auto body = jsonObjectBody(request);
    const auto clientId = productIdOf(body);
    const std::string target = stringMember(body, "target") ? body["target"].get<std::string>() : "";
    const bool portValid = !body.contains("port") || (target == "preview" && body["port"].is_number_integer());
    if (!clientId || (target != "preview" && target != "live") || !portValid)
        return badRequest("clientId, target (preview or live) and for a preview its port required");
    {
        std::lock_guard lock(mutex_);
        const auto found = products_.find(*clientId);
        if (target == "live" && (found == products_.end() || !found->second.slug))
            return StandInOutcome::json(409, {{"code", "not_deployed"}, {"error", "not_deployed"}});
    }
    return StandInOutcome::json(200, {{"link", baseUrl + "/admin-login?clientId=" + app::encodeUriComponent(*clientId) +
                                                   "&target=" + target}});
}

StandInOutcome StandInHosting::site(const std::string& host, const std::string& path) const {
    // A host of shop.test:8443 becomes shop.test and then the slug shop. With no port, find()
    // gives npos and substr() keeps the whole name.
    const auto name = host.substr(0, host.find(':'));
    const auto dot = name.find('.');
    if (dot == std::string::npos || path.empty() || path.front() != '/')
        return StandInOutcome::text(404, "not found");
    std::string file = path.substr(1);
    // The path / becomes index.html and /docs/ becomes docs/index.html, while /docs looks for a
    // file called docs.
    if (file.empty() || file.back() == '/') file += "index.html";
    std::lock_guard lock(mutex_);
    const auto site = sites_.find(name.substr(0, dot));
    if (site == sites_.end()) return StandInOutcome::text(404, "no site here");
    const auto found = site->second.find(file);
    if (found == site->second.end()) return StandInOutcome::text(404, "not found");
    return StandInOutcome{200, found->second, host::mimeTypeFor(file)};
}

void StandInHosting::reportNextPublish(const std::string& clientId, PublishReport report) {
    std::lock_guard lock(mutex_);
    // Creates the entry if needed, so a report can be set before the product's first publish; a
    // second call before that publish replaces the first.
    products_[clientId].next = std::move(report);
}

std::map<std::string, std::string> StandInHosting::secrets(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    const auto found = products_.find(clientId);
    return found == products_.end() ? std::map<std::string, std::string>{} : found->second.secrets;
}

nlohmann::json StandInHosting::payments(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    const auto found = products_.find(clientId);
    return found == products_.end() ? nlohmann::json() : found->second.payments;
}

nlohmann::json StandInHosting::functions(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    const auto found = products_.find(clientId);
    return found == products_.end() ? nlohmann::json::array() : found->second.functions;
}

std::optional<std::map<std::string, std::string>> StandInHosting::publishedFiles(const std::string& slug) const {
    std::lock_guard lock(mutex_);
    const auto found = sites_.find(slug);
    if (found == sites_.end()) return std::nullopt;
    return found->second;
}

bool StandInHosting::published(const std::string& clientId) const {
    std::lock_guard lock(mutex_);
    const auto found = products_.find(clientId);
    return found != products_.end() && found->second.slug.has_value();
}

bool StandInHosting::takenByAnother(const std::string& slug, const std::string& clientId) const {
    // Takes no lock itself: the callers hold mutex_, and locking a std::mutex twice on one thread
    // is undefined. A product without a slug never matches, as an empty optional is unequal to any
    // string.
    return std::any_of(products_.begin(), products_.end(),
                       [&](const auto& entry) { return entry.first != clientId && entry.second.slug == slug; });
}

}  // namespace lumra::fakes

/*
 * Runs two loopback servers on threads of their own: plain HTTP for the service's API and HTTPS
 * for the published sites. An API request is copied into a RecordedRequest, logged, and then
 * offered to the answers a test scripted, the model API relay, the four feature backends and the
 * endpoint table, in that order; the first to answer wins, and 404 is left for the rest. One mutex
 * guards the log, the scripted answers, the relay address and the stop flag, and is released
 * before any backend works. The ports and the certificate are known only after start(), and stop()
 * wakes delayed answers before it joins the threads.
 */
#include "cloud_standin.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "model_api_forwarding.h"
#include "standin_backends.h"
#include "standin_certificate.h"
#include "standin_domains.h"
#include "standin_hosting.h"
#include "standin_notes.h"

namespace lumra::fakes {
namespace {

// `[\s\S]` also matches line breaks, which `.` does not, so a path with an encoded newline still
// reaches the handler and gets recorded.
constexpr const char* kAnyPath = R"([\s\S]*)";

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// httplib files the socket's addresses among the headers; the client did
// not send them.
bool isConnectionDetail(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Makes a copy that outlives the handler call, since requests() hands it to tests later. Repeated
// query names and headers are all kept.
RecordedRequest recorded(const httplib::Request& request) {
    RecordedRequest out{request.method, request.path, {}, {}, request.body};
    for (const auto& [name, value] : request.params) out.query.emplace(name, value);
    for (const auto& [name, value] : request.headers)
        if (!isConnectionDetail(name)) out.headers.emplace_back(lowerCase(name), value);
    return out;
}

// The exact pass runs over the whole table before the pattern pass, so a fixed path wins over a
// "/:id" row wherever the two stand in the table.
const Endpoint* endpointFor(const RecordedRequest& request) {
    for (const auto& endpoint : standInEndpoints())
        if (endpoint.method == request.method && endpoint.path == request.path) return &endpoint;
    for (const auto& endpoint : standInEndpoints())
        if (endpoint.method == request.method && matchesEndpointPath(endpoint.path, request.path)) return &endpoint;
    return nullptr;
}

}  // namespace

bool matchesEndpointPath(const std::string& endpointPath, const std::string& requestPath) {
    constexpr std::string_view kIdSegment = "/:id";
    if (!endpointPath.ends_with(kIdSegment)) return false;
    // The + 1 keeps the slash: "/api/decisions/:id" has 18 characters, so the base is the first
    // 15, "/api/decisions/". "/api/decisions/7f3a" then matches, while "/api/decisions/" (no id)
    // and "/api/decisions/7f3a/x" (a second segment) do not.
    const auto base = endpointPath.substr(0, endpointPath.size() - kIdSegment.size() + 1);
    if (!requestPath.starts_with(base) || requestPath.size() == base.size()) return false;
    return requestPath.find('/', base.size()) == std::string::npos;
}

// The comparison is exact and recorded() stored the names in lower case, so a name with capitals
// finds nothing. Of repeated headers the first is answered.
std::optional<std::string> RecordedRequest::header(const std::string& lowerCaseName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerCaseName) return value;
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::queryValue(const std::string& name) const {
    const auto found = query.find(name);
    if (found == query.end()) return std::nullopt;
    return found->second;
}

// The thread is declared after the server so that it is destroyed, and thereby joined, while the
// server it runs still exists.
struct CloudStandIn::Listener {
    httplib::Server http;
    std::jthread thread;
};

struct CloudStandIn::SiteListener {
    SiteListener(X509* certificate, EVP_PKEY* key) : https(certificate, key) {}
    httplib::SSLServer https;
    std::jthread thread;
};

namespace {

// Binds `server` to a free port of 127.0.0.1; answers the port, 0 when none.
int bindLoopback(httplib::Server& server) {
    // A kept-alive connection would hold a worker, and stop() would wait for it.
    server.set_keep_alive_max_count(1);
    return server.bind_to_any_port("127.0.0.1");
}

// Runs the bound `server` on `thread`; returns once it accepts connections,
// since stop() only reaches a server that is already running.
void runBound(httplib::Server& server, std::jthread& thread) {
    // The lambda holds a reference, so the server must stay at its address. start() keeps it on
    // the heap, and moving the unique_ptr into its member afterwards does not move it.
    thread = std::jthread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void stopServer(httplib::Server& server, std::jthread& thread) {
    // A joined thread is no longer joinable, so a second stop(), such as the destructor's after a
    // test's own, does nothing here.
    if (!thread.joinable()) return;
    server.stop();
    thread.join();
}

}  // namespace

// The domains read the hosting domain back from hosting_, because the argument has been moved away
// by then. This needs hosting_ to stay declared before domains_ in the class.
CloudStandIn::CloudStandIn(std::string hostingDomain)
    : backends_(std::make_unique<StandInBackends>()),
      notes_(std::make_unique<StandInNotes>()),
      hosting_(std::make_unique<StandInHosting>(std::move(hostingDomain))),
      domains_(std::make_unique<StandInDomains>(
          [this](const std::string& clientId) { return hosting_->published(clientId); }, hosting_->hostingDomain())) {}

CloudStandIn::~CloudStandIn() { stop(); }

Status CloudStandIn::start() {
    if (listener_) return fail("the cloud stand-in was already started");
    auto certificate = SelfSignedCertificate::make(hosting_->hostingDomain());
    if (!certificate.ok()) return fail("the cloud stand-in's certificate: " + certificate.error());
    certificate_ = std::move(certificate).value();
    auto sites = std::make_unique<SiteListener>(certificate_->certificate(), certificate_->key());
    if (!sites->https.is_valid()) return fail("the cloud stand-in's HTTPS listener rejects its certificate");
    const int httpsPort = bindLoopback(sites->https);
    if (httpsPort <= 0) return fail("the cloud stand-in cannot bind an HTTPS port on 127.0.0.1");
    sites->https.Get(kAnyPath, [this](const httplib::Request& request, httplib::Response& response) {
        // All sites share one port, so the Host header tells which one is meant.
        const StandInOutcome outcome = hosting_->site(request.get_header_value("Host"), request.path);
        response.status = outcome.status;
        response.set_content(outcome.body, outcome.contentType.c_str());
    });
    runBound(sites->https, sites->thread);
    sites_ = std::move(sites);
    httpsPort_ = static_cast<std::uint16_t>(httpsPort);

    auto listener = std::make_unique<Listener>();
    auto& http = listener->http;
    const int port = bindLoopback(http);
    if (port <= 0) return fail("the cloud stand-in cannot bind a port on 127.0.0.1");

    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        const StandInOutcome outcome = outcomeFor(recorded(request));
        // The request is already recorded at this point, so a test can see it in requests() while
        // its answer is still held back.
        wait(outcome.delay);
        response.status = outcome.status;
        response.set_content(outcome.body, outcome.contentType.c_str());
    };
    http.Get(kAnyPath, handle);
    http.Post(kAnyPath, handle);
    http.Put(kAnyPath, handle);
    http.Patch(kAnyPath, handle);
    http.Delete(kAnyPath, handle);

    runBound(http, listener->thread);
    listener_ = std::move(listener);
    port_ = static_cast<std::uint16_t>(port);
    return success();
}

void CloudStandIn::stop() {
    {
        // The flag is set under the mutex so that a handler about to sleep in wait() cannot miss
        // the wake-up. The lock is released before the joins below, because handlers still
        // finishing need it.
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    if (listener_) stopServer(listener_->http, listener_->thread);
    if (sites_) stopServer(sites_->https, sites_->thread);
}

std::uint16_t CloudStandIn::port() const { return port_; }

std::string CloudStandIn::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::uint16_t CloudStandIn::httpsPort() const { return httpsPort_; }

const std::string& CloudStandIn::hostingDomain() const { return hosting_->hostingDomain(); }

std::string CloudStandIn::certificatePath() const { return certificate_ ? certificate_->pemPath().string() : ""; }

std::string CloudStandIn::certificateSpki() const { return certificate_ ? certificate_->spkiHash() : ""; }

void CloudStandIn::reportNextPublish(const std::string& clientId, PublishReport report) {
    hosting_->reportNextPublish(clientId, std::move(report));
}

std::map<std::string, std::string> CloudStandIn::secrets(const std::string& clientId) const {
    return hosting_->secrets(clientId);
}

nlohmann::json CloudStandIn::payments(const std::string& clientId) const { return hosting_->payments(clientId); }

nlohmann::json CloudStandIn::functions(const std::string& clientId) const { return hosting_->functions(clientId); }

std::optional<std::map<std::string, std::string>> CloudStandIn::publishedFiles(const std::string& slug) const {
    return hosting_->publishedFiles(slug);
}

// Replaces whatever was left from an earlier call for the same method and path. An empty list
// withdraws the scripted answers, and the normal ones apply again.
void CloudStandIn::answer(const std::string& method, const std::string& path, std::vector<StandInOutcome> outcomes) {
    std::lock_guard lock(mutex_);
    chosen_[{method, path}] = std::move(outcomes);
}

void CloudStandIn::answer(const std::string& method, const std::string& path, StandInOutcome outcome) {
    answer(method, path, std::vector<StandInOutcome>{std::move(outcome)});
}

void CloudStandIn::answerFirst(const std::string& method, const std::string& path,
                               std::vector<StandInOutcome> outcomes) {
    std::lock_guard lock(mutex_);
    first_[{method, path}] = std::move(outcomes);
}

Status CloudStandIn::dropBackend(const std::string& clientId) { return backends_->drop(clientId); }

std::string CloudStandIn::queueNote(const std::string& clientId, const std::string& kind, const std::string& text) {
    return notes_->queue(clientId, kind, text);
}

Status CloudStandIn::reportRevenue(const std::string& clientId, nlohmann::json revenue) {
    return backends_->reportRevenue(clientId, std::move(revenue));
}

Result<nlohmann::json> CloudStandIn::query(const std::string& clientId, const std::string& sql) {
    return backends_->rows(clientId, sql);
}

void CloudStandIn::settleDomain(const std::string& clientId, std::string status, int afterReads) {
    domains_->settle(clientId, std::move(status), afterReads);
}

void CloudStandIn::forwardModelApi(std::string url) {
    std::lock_guard lock(mutex_);
    modelApiUrl_ = std::move(url);
}

// Answers a copy, so a test can go through it while the server threads keep recording.
std::vector<RecordedRequest> CloudStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Recording comes before any choice of answer, so scripted and 404 requests are logged too. The
// relay address is copied out so that the slower work below runs without the lock and does not
// hold up other requests.
StandInOutcome CloudStandIn::outcomeFor(const RecordedRequest& request) {
    std::string modelApiUrl;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(request);
        if (auto scripted = scriptedFor(request)) return *scripted;
        modelApiUrl = modelApiUrl_;
    }
    // Every path under the prefix ends here, so an endpoint row or a backend for such a path would
    // not be reached.
    if (request.path.starts_with(kModelApiPrefix)) return forwardToModelApi(modelApiUrl, request);
    if (auto answered = backends_->answer(request, baseUrl())) return *answered;
    if (auto answered = notes_->answer(request)) return *answered;
    if (auto answered = hosting_->answer(request, baseUrl(), httpsPort_)) return *answered;
    if (auto answered = domains_->answer(request)) return *answered;
    if (const auto* endpoint = endpointFor(request)) return endpoint->handler(request);
    return StandInOutcome::json(404, {{"error", "not_found"}});
}

// The answers a test chose for the request, under the lock. Answers chosen
// for the exact path come before those for its endpoint's pattern
// ("/api/decisions/:id"), when a test cannot know the path in advance.
std::optional<StandInOutcome> CloudStandIn::scriptedFor(const RecordedRequest& request) {
    const auto* endpoint = endpointFor(request);
    const auto queueOf = [&](auto& answers) -> std::vector<StandInOutcome>* {
        auto chosen = answers.find({request.method, request.path});
        // The pattern is looked up only when the exact path has no entry at all; an entry with an
        // empty list counts as one.
        if (chosen == answers.end() && endpoint) chosen = answers.find({request.method, endpoint->path});
        return chosen == answers.end() || chosen->second.empty() ? nullptr : &chosen->second;
    };
    if (auto* first = queueOf(first_)) {
        StandInOutcome next = first->front();
        // Each answer is used once: after two 202s the third request falls through to chosen_, and
        // then to the normal handlers.
        first->erase(first->begin());
        return next;
    }
    if (auto* chosen = queueOf(chosen_)) {
        StandInOutcome next = chosen->front();
        // The last answer stays for good: with 503 and 200 queued, the first request gets 503 and
        // all later ones 200.
        if (chosen->size() > 1) chosen->erase(chosen->begin());
        return next;
    }
    return std::nullopt;
}

void CloudStandIn::wait(std::chrono::milliseconds delay) {
    if (delay <= std::chrono::milliseconds::zero()) return;
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex while it sleeps, so other requests go on. The predicate ignores
    // spurious wake-ups and returns at once when stop() has already run.
    stopping_.wait_for(lock, delay, [this] { return stopped_; });
}

}  // namespace lumra::fakes

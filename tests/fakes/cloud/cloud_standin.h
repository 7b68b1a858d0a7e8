#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace lumra::fakes {

// One answer of the stand-in.
struct StandInOutcome {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // How long the stand-in waits before answering.
    std::chrono::milliseconds delay{0};

    static StandInOutcome json(int status, const nlohmann::json& body, std::chrono::milliseconds delay = {}) {
        return {status, body.dump(), "application/json", delay};
    }
    static StandInOutcome text(int status, std::string body, std::chrono::milliseconds delay = {}) {
        return {status, std::move(body), "text/html", delay};
    }
};

// A request as the stand-in received it.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    // Names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::optional<std::string> header(const std::string& lowerCaseName) const;
    std::optional<std::string> queryValue(const std::string& name) const;
};

using EndpointHandler = std::function<StandInOutcome(const RecordedRequest&)>;

// How the stand-in answers one endpoint when a test has not chosen otherwise.
struct Endpoint {
    std::string method;
    std::string path;
    EndpointHandler handler;
};

// Every endpoint the stand-in knows, with the answers a healthy service
// gives. A feature that reaches a new endpoint adds its row here.
const std::vector<Endpoint>& standInEndpoints();

// A path ending in "/:id" stands for that path followed by any one non-empty
// segment, e.g. "/api/decisions/:id" for "/api/decisions/7f3a".
bool matchesEndpointPath(const std::string& endpointPath, const std::string& requestPath);

// The token the account page hands back after a desktop sign-in.
inline constexpr const char* kStandInAccountToken = "standin-account-token";

// The answer of GET /api/decisions/<id> that reports `status`.
StandInOutcome decisionAnswer(const std::string& status);

class StandInBackends;
class StandInNotes;
class StandInHosting;
class StandInDomains;
class SelfSignedCertificate;
struct PublishReport;

// A loopback stand-in of the cloud service: it listens on a free port of
// 127.0.0.1, answers the endpoints of standInEndpoints(), the products'
// backends (StandInBackends, real PostgreSQL), the phone notes (StandInNotes),
// publishing (StandInHosting), the products' own domains (StandInDomains) and relays the model API (404 for any other
// path), lets a test choose each endpoint's answers and records every
// request. A second listener, HTTPS on another free port of 127.0.0.1,
// serves the published sites at https://<slug>.<hosting domain>:<port>/
// with a self-signed certificate made at start. The default hosting domain,
// "localhost", needs no name resolution: browsers and libcurl take every
// name under it for loopback.
class CloudStandIn {
public:
    explicit CloudStandIn(std::string hostingDomain = "localhost");
    ~CloudStandIn();
    CloudStandIn(const CloudStandIn&) = delete;
    CloudStandIn& operator=(const CloudStandIn&) = delete;

    Status start();
    // Stops listening; answers still delayed are cut short.
    void stop();

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>".
    std::string baseUrl() const;

    // The published sites' listener and its certificate (valid for the
    // hosting domain, every name directly under it and 127.0.0.1): the PEM
    // file a client can trust, and the base64 SHA-256 of its public key that
    // chromium's --ignore-certificate-errors-spki-list takes. Known once
    // started.
    std::uint16_t httpsPort() const;
    const std::string& hostingDomain() const;
    std::string certificatePath() const;
    std::string certificateSpki() const;

    // The next requests to `method` `path` get `outcomes` in turn; the last
    // one keeps answering after that. `path` may be an endpoint's pattern
    // ("/api/decisions/:id"): it then answers every path of that endpoint
    // that has no answers of its own.
    void answer(const std::string& method, const std::string& path, std::vector<StandInOutcome> outcomes);
    void answer(const std::string& method, const std::string& path, StandInOutcome outcome);

    // The next requests to `method` `path` get `outcomes` in turn, each once,
    // before anything else answers them (answers chosen with answer() and
    // then the endpoint's own handler answer after them): e.g. two 202s and
    // then a real provisioning.
    void answerFirst(const std::string& method, const std::string& path, std::vector<StandInOutcome> outcomes);

    // Drops the product's backend as the platform would lose it: migrating
    // to it answers 404 and the next provisioning creates a new one.
    Status dropBackend(const std::string& clientId);
    // Queues a note from the phone for the product; answers the note's id.
    std::string queueNote(const std::string& clientId, const std::string& kind, const std::string& text);
    // The revenue the product's metrics report from now on (null: none, as
    // at the start); fails for a product without a backend.
    Status reportRevenue(const std::string& clientId, nlohmann::json revenue);
    // Runs `sql` in the product's backend; its last statement's rows, each
    // an object by column name.
    Result<nlohmann::json> query(const std::string& clientId, const std::string& sql);

    // The product's next successful publish answers `report.warnings`, and
    // the verification after it `report.verify` after `report.verifyDelay`.
    void reportNextPublish(const std::string& clientId, PublishReport report);
    // What the product stored through its service keys, payment settings and
    // edge-function deploys (the last one's list); empty or null when none.
    std::map<std::string, std::string> secrets(const std::string& clientId) const;
    nlohmann::json payments(const std::string& clientId) const;
    nlohmann::json functions(const std::string& clientId) const;
    // The decoded files published at `slug`, by path; none when nothing is.
    std::optional<std::map<std::string, std::string>> publishedFiles(const std::string& slug) const;

    // After `afterReads` more reads of the product's custom domain, its
    // status is `status` ("active", "validation_timed_out", ...).
    void settleDomain(const std::string& clientId, std::string status, int afterReads);

    // Relays every request under /api/v1/ to the model API at `url`
    // ("http://127.0.0.1:<port>"), as the service does for managed AI.
    void forwardModelApi(std::string url);

    // Every request received so far, oldest first.
    std::vector<RecordedRequest> requests() const;

private:
    struct Listener;
    struct SiteListener;

    StandInOutcome outcomeFor(const RecordedRequest& request);
    std::optional<StandInOutcome> scriptedFor(const RecordedRequest& request);
    void wait(std::chrono::milliseconds delay);

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::pair<std::string, std::string>, std::vector<StandInOutcome>> first_;
    std::map<std::pair<std::string, std::string>, std::vector<StandInOutcome>> chosen_;
    std::string modelApiUrl_;
    std::unique_ptr<StandInBackends> backends_;
    std::unique_ptr<StandInNotes> notes_;
    std::unique_ptr<StandInHosting> hosting_;
    std::unique_ptr<StandInDomains> domains_;
    std::unique_ptr<SelfSignedCertificate> certificate_;
    std::vector<RecordedRequest> received_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<SiteListener> sites_;
    std::uint16_t port_ = 0;
    std::uint16_t httpsPort_ = 0;
};

}  // namespace lumra::fakes

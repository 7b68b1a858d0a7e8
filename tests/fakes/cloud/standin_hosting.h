#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cloud_standin.h"

namespace lumra::fakes {

// What the service reports about one publish of a product, chosen by a test
// before it publishes.
struct PublishReport {
    // The upload's own answer.
    nlohmann::json warnings = nlohmann::json::array();
    // The answer of the verification asked for after it, and how long that
    // answer takes.
    nlohmann::json verify = nlohmann::json::array();
    std::chrono::milliseconds verifyDelay{0};
};

// The published products and what belongs to publishing: uploads
// (/api/deploy and its verify and slug check), the one-time fee page
// (/account?ship=<id>), the hosting status, the live health (up once
// published), the products' edge functions,
// service keys and payment settings, and the admin sign-in links with their
// page (/admin-login). The sites themselves are served by site() on the
// stand-in's HTTPS listener, one per slug under the hosting domain.
//
// An upload is refused as the service refuses it: no files, more than 2000,
// over 50 MiB decoded, a path that leaves the site or is not plain
// ("/"-separated, relative, no empty or ".." segment, no backslash), no
// top-level index.html, a slug that breaks the slug rules or belongs to
// another product, and, for a product never published, the fee page not
// yet visited (402 ship_required).
class StandInHosting {
public:
    explicit StandInHosting(std::string hostingDomain);

    const std::string& hostingDomain() const { return hostingDomain_; }

    // The answer to a request of a publishing endpoint, none for any other
    // path. `baseUrl` is the stand-in's own address, `httpsPort` that of
    // its sites.
    std::optional<StandInOutcome> answer(const RecordedRequest& request, const std::string& baseUrl,
                                         std::uint16_t httpsPort);

    // GET `path` of the site named by the first label of `host`
    // ("<slug>.<domain>[:port]"): "/" (or any path ending in "/") is that
    // folder's index.html; a file the site lacks is 404.
    StandInOutcome site(const std::string& host, const std::string& path) const;

    // The product's next successful publish reports `report`; publishes
    // after it report nothing.
    void reportNextPublish(const std::string& clientId, PublishReport report);

    // What the product's last requests stored; empty (or null for payments)
    // when it sent none.
    std::map<std::string, std::string> secrets(const std::string& clientId) const;
    nlohmann::json payments(const std::string& clientId) const;
    nlohmann::json functions(const std::string& clientId) const;
    // The decoded files published at `slug`, by path; none when nothing is.
    std::optional<std::map<std::string, std::string>> publishedFiles(const std::string& slug) const;
    // Whether the product has been published.
    bool published(const std::string& clientId) const;

private:
    struct Product {
        bool feePaid = false;
        std::optional<std::string> slug;
        std::optional<PublishReport> next;
        PublishReport last;
        nlohmann::json functions = nlohmann::json::array();
        std::map<std::string, std::string> secrets;
        nlohmann::json payments;
    };

    StandInOutcome publish(const RecordedRequest& request, std::uint16_t httpsPort);
    StandInOutcome verify(const RecordedRequest& request);
    StandInOutcome checkSlug(const RecordedRequest& request) const;
    StandInOutcome health(const std::string& clientId) const;
    StandInOutcome deployFunctions(const RecordedRequest& request);
    StandInOutcome saveSecret(const RecordedRequest& request);
    StandInOutcome configurePayments(const RecordedRequest& request);
    StandInOutcome adminLink(const RecordedRequest& request, const std::string& baseUrl);

    // "taken" when another product publishes at `slug`; under the lock.
    bool takenByAnother(const std::string& slug, const std::string& clientId) const;

    const std::string hostingDomain_;
    mutable std::mutex mutex_;
    // By product id.
    std::map<std::string, Product> products_;
    // By slug: the files by path.
    std::map<std::string, std::map<std::string, std::string>> sites_;
};

}  // namespace lumra::fakes

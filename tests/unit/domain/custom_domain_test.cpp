// A product's own domain: which typed domains are accepted, how the
// service's state is read (status groups, the records and their order, what
// is left out of a damaged answer), and what the two requests fail with,
// against the cloud stand-in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/backend/custom_domain.h"
#include "app/backend/service_requests.h"
#include "cloud_fixture.h"

namespace lumra::test {
namespace {

using app::DnsRecord;
using app::DomainStatusGroup;
using fakes::StandInOutcome;
using nlohmann::json;

// Reading uses GET and connecting uses POST on this same path, so a scripted answer has to name
// its method.
constexpr const char* kDomains = "/api/backend/custom-domain";

TEST(CustomDomainCheck, AcceptsOnlyDomainsOfTheUsersOwn) {
    // The second entry is in mixed case on purpose: the typed domain is lower-cased first, and the
    // comparison must still find it.
    const std::vector<std::string> reserved{"lumra.app", "Daxo.Studio"};
    // Three labels of 63 characters with their dots make 192. Adding 57 and ".com" gives 253, the
    // longest accepted; 58 gives 254. The last label stays under 63 both times, so only the total
    // length decides.
    const std::string longLabels = std::string(63, 'a') + "." + std::string(63, 'a') + "." + std::string(63, 'a') + ".";
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {
        {" App.Example.COM ", true},
        {"example.com", true},
        {"my-shop.example.co", true},
        {"kafe", false},                 // a bare word
        {"", false},
        {"app.example.c0m", false},      // the top-level label is letters only
        {"-app.example.com", false},
        {"app-.example.com", false},
        {"app_1.example.com", false},
        {"app..example.com", false},
        {"https://app.example.com", false},
        {"lumra.app", false},            // the hosting domain
        {"shop.lumra.app", false},       // and a name under it
        {"a.b.lumra.app", false},
        {"mylumra.app", true},           // another domain that merely ends alike
        {"daxo.studio", false},          // the maker's domain
        {"www.daxo.studio", false},
    };
    // The check runs on the normalised text, as trimming and lower-casing are not its own work;
    // the first case passes only because of that step.
    for (const auto& c : cases)
        EXPECT_EQ(app::acceptableCustomDomain(app::normaliseDomain(c.typed), reserved), c.accepted) << c.typed;
    EXPECT_EQ(app::normaliseDomain(" App.Example.COM "), "app.example.com");

    // At most 253 characters in all.
    EXPECT_TRUE(app::acceptableCustomDomain(longLabels + std::string(57, 'b') + ".com", reserved));
    EXPECT_FALSE(app::acceptableCustomDomain(longLabels + std::string(58, 'b') + ".com", reserved));
}

// Anything not recognised counts as pending, and the comparison is case-sensitive, so "Active" is
// pending too.
TEST(CustomDomainState, GroupsTheServicesStatuses) {
    EXPECT_EQ(app::domainStatusGroup("active"), DomainStatusGroup::Active);
    for (const char* given : {"blocked", "deleted", "expired", "moved", "deactivated", "validation_timed_out"})
        EXPECT_EQ(app::domainStatusGroup(given), DomainStatusGroup::Failed) << given;
    for (const char* waiting : {"pending_validation", "pending", "", "Active"})
        EXPECT_EQ(app::domainStatusGroup(waiting), DomainStatusGroup::Pending) << waiting;
}

TEST(CustomDomainState, ShowsTheCnameFirstAndKeepsWhatIsUsable) {
    // The CNAME built from the domain and cnameTarget comes first, then the usable records in
    // their given order. A record without a type is taken as a CNAME. The last three entries are
    // dropped: one is not an object, one has a number for a name, and one has no value.
    const json answer{{"domain", "app.example.com"},
                      {"status", "active"},
                      {"validationRecords",
                       {{{"type", "TXT"}, {"name", "_v.app.example.com"}, {"value", "token-1"}},
                        {{"name", "_ssl.app.example.com"}, {"value", "ssl.target"}},
                        "not a record",
                        {{"type", "TXT"}, {"name", 7}, {"value", "x"}},
                        {{"type", "TXT"}, {"name", "_w.app.example.com"}}}},
                      {"cnameTarget", "cname.lumra.app"}};
    const auto state = app::parseCustomDomainState(answer.dump());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->domain, "app.example.com");
    EXPECT_EQ(state->group, DomainStatusGroup::Active);
    EXPECT_EQ(state->records, (std::vector<DnsRecord>{{"CNAME", "app.example.com", "cname.lumra.app"},
                                                       {"TXT", "_v.app.example.com", "token-1"},
                                                       {"CNAME", "_ssl.app.example.com", "ssl.target"}}));

    // Damaged members fall back one by one instead of spoiling the whole answer. A status that is
    // not text reads as pending, records that are not a list give none, and a null target adds no
    // CNAME.
    const struct {
        const char* name;
        json body;
        app::CustomDomainState expected;
    } damaged[] = {
        {"status no text, records no list",
         {{"domain", "a.example.com"}, {"status", 3}, {"validationRecords", "soon"}, {"cnameTarget", "t.lumra.app"}},
         {"a.example.com", DomainStatusGroup::Pending, {{"CNAME", "a.example.com", "t.lumra.app"}}}},
        {"no domain, no target",
         {{"status", "expired"}, {"cnameTarget", nullptr}, {"validationRecords", json::array()}},
         {"sent.example.com", DomainStatusGroup::Failed, {}}},
    };
    for (const auto& c : damaged) {
        // The second argument stands in only when the answer names no domain: the first case keeps
        // its own, the second takes this one.
        const auto parsed = app::parseCustomDomainState(c.body.dump(), "sent.example.com");
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(*parsed, c.expected) << c.name;
    }
    // Text that is not JSON, or JSON that is not an object, gives no state at all.
    for (const char* notState : {"[]", "\"active\"", "{oops", ""})
        EXPECT_FALSE(app::parseCustomDomainState(notState)) << notState;
}

class CustomDomainRequestsTest : public SignedInFixture {
protected:
    // Without a body it answers with empty plain text, which leaves the caller no error message to
    // show.
    StandInOutcome refusal(int status, const json& body = nullptr) {
        return body.is_null() ? StandInOutcome{status, "", "text/plain"} : StandInOutcome::json(status, body);
    }

    // Publishes `clientId` on the stand-in, as the publish flow does.
    void publish(const std::string& clientId) {
        // An ASSERT inside this lambda leaves only the lambda, so the second request is sent even
        // when the first one fails.
        const auto send = [&](const std::string& method, const std::string& path, const std::string& body) {
            const auto result = http.send({method, standIn.baseUrl() + path,
                                           {{"x-api-key", "tok-1"}, {"content-type", "application/json"}}, body});
            ASSERT_EQ(std::get<app::HttpResponse>(result).status, 200) << path;
        };
        // The fee comes first, because the upload is refused without it. The client id doubles as
        // the slug and goes into the query unescaped, so it must be a valid slug.
        send("GET", "/account?ship=" + clientId, "");
        send("POST", "/api/deploy",
             json{{"clientId", clientId},
                  {"idea", "a menu"},
                  {"slug", clientId},
                  {"files", {{{"path", "index.html"}, {"contentBase64", "aGk="}}}}}
                 .dump());
    }
};

TEST_F(CustomDomainRequestsTest, ReadingMapsTheServicesAnswers) {
    // The answers are used up in this order, one for each fetch below, so the calls and the list
    // must stay in step.
    standIn.answerFirst("GET", kDomains,
                        {refusal(404, {{"error", "none"}}), refusal(500, {{"error", "store down"}}), refusal(502),
                         StandInOutcome::json(200, json::array())});
    const auto none = app::fetchCustomDomain(context(), "kafe & co");
    ASSERT_TRUE(none.ok()) << none.error();
    // A 404 is not a failure: the call succeeds and says that the product has no domain yet.
    EXPECT_FALSE(none.value());
    EXPECT_EQ(app::fetchCustomDomain(context(), "kafe").error(), "store down (500)");
    EXPECT_EQ(app::fetchCustomDomain(context(), "kafe").error(), "Alan adı durumu alınamadı (502)");
    // A 200 whose body is not a state is still an error. It gets the general message with its
    // status, as does the 502 that came without any text.
    EXPECT_EQ(app::fetchCustomDomain(context(), "kafe").error(), "Alan adı durumu alınamadı (200)");

    const auto asked = requestsTo(kDomains);
    ASSERT_EQ(asked.size(), 4U);
    // The space and the ampersand must be escaped in the query, or the id would be cut off at the
    // "&".
    EXPECT_EQ(asked[0].queryValue("clientId"), "kafe & co");
    EXPECT_EQ(asked[0].header("x-api-key"), "tok-1");

    // Without a session the call fails before anything is sent, so the number of requests stays at
    // four.
    EXPECT_FALSE(app::fetchCustomDomain(signedOut(), "kafe").ok());
    EXPECT_EQ(requestsTo(kDomains).size(), 4U);
}

TEST_F(CustomDomainRequestsTest, ConnectingMapsTheServicesRefusals) {
    // A 409 has two meanings. It is read as not deployed when the code says so or when the text
    // speaks of publishing, in whatever case, and as a taken domain otherwise. Other statuses show
    // the service's text with the status, or a general message when there is none.
    const struct {
        const char* name;
        StandInOutcome answer;
        std::string error;
    } cases[] = {
        {"not deployed by code", refusal(409, {{"code", "not_deployed"}}), std::string(app::kNotDeployed)},
        {"not deployed by text", refusal(409, {{"error", "Please PUBLISH the app first"}}),
         std::string(app::kNotDeployed)},
        {"taken", refusal(409, {{"error", "in use"}}), std::string(app::kDomainTaken)},
        {"other with text", refusal(422, {{"error", "bad domain"}}), "bad domain (422)"},
        {"other without", refusal(500), "Alan adı bağlanamadı (500)"},
    };
    for (const auto& c : cases) {
        // Scripted inside the loop so that each connect request meets the answer of its own case.
        standIn.answerFirst("POST", kDomains, {c.answer});
        const auto connected = app::connectCustomDomain(context(), "kafe", "app.example.com");
        ASSERT_FALSE(connected.ok()) << c.name;
        EXPECT_EQ(connected.error(), c.error) << c.name;
    }
}

// The stand-in's own rules, through the real requests: a product must be
// published, a domain belongs to one product, and a connected domain awaits
// validation until a test settles it.
TEST_F(CustomDomainRequestsTest, TheStandInAttachesDomainsToPublishedProducts) {
    // The fetch succeeds here and holds no domain; it is connecting that needs a publish.
    EXPECT_FALSE(app::fetchCustomDomain(context(), "kafe").value());
    EXPECT_EQ(app::connectCustomDomain(context(), "kafe", "app.example.com").error(), app::kNotDeployed);

    publish("kafe");
    const auto connected = app::connectCustomDomain(context(), "kafe", "app.example.com");
    ASSERT_TRUE(connected.ok()) << connected.error();
    EXPECT_EQ(connected.value().domain, "app.example.com");
    EXPECT_EQ(connected.value().group, DomainStatusGroup::Pending);
    ASSERT_EQ(connected.value().records.size(), 2U);
    EXPECT_EQ(connected.value().records[0].type, "CNAME");
    EXPECT_EQ(connected.value().records[1].type, "TXT");

    // This product is published too, so the refusal can only come from the domain belonging to
    // "kafe".
    publish("other");
    EXPECT_EQ(app::connectCustomDomain(context(), "other", "app.example.com").error(), app::kDomainTaken);

    // The last argument is the number of reads that still see the old state: with 1, the first
    // fetch finds the domain pending and the second finds it active.
    standIn.settleDomain("kafe", "active", 1);
    EXPECT_EQ(app::fetchCustomDomain(context(), "kafe").value()->group, DomainStatusGroup::Pending);
    EXPECT_EQ(app::fetchCustomDomain(context(), "kafe").value()->group, DomainStatusGroup::Active);
}

}  // namespace
}  // namespace lumra::test

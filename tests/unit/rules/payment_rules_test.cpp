#include "app/prompts/rules/rule_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumra::test {
namespace {

using app::RuleContext;
using app::RuleSection;

// The Iyzico callback returns the customer to the app. The address arrives in
// its query string, so the rule must bind it to the app's own origin instead of
// redirecting to whatever the link carries.
TEST(PaymentRules, CallbackRedirectsOnlyToTheAppsOwnOrigin) {
    RuleContext context;
    context.payments = true;
    struct Expectation {
        std::string language;
        std::vector<std::string> fragments;
    };
    const std::vector<Expectation> expectations{
        {"en",
         {"only to the app's own origin, never to an unchecked value from the query string",
          "`sig` = hex HMAC-SHA256 over user id + \"|\" + origin", "compare it with `sig` in constant time",
          "bare https origin", "origin + \"/?paid=1\" (a fixed path)", "do NOT redirect"}},
        {"tr",
         {"yalnızca uygulamanın kendi origin'ine, asla sorgu dizesinden gelen denetlenmemiş bir değere değil",
          "`sig` = IYZICO_SECRET_KEY anahtarıyla user id + \"|\" + origin üzerinde hex HMAC-SHA256",
          "`sig` ile sabit zamanlı karşılaştır", "çıplak bir https origin", "origin + \"/?paid=1\" adresine (sabit bir yol)",
          "YÖNLENDİRME"}},
    };
    for (const Expectation& expectation : expectations) {
        const std::string text = ruleSection(RuleSection::Backend, expectation.language, context);
        for (const std::string& fragment : expectation.fragments) {
            EXPECT_NE(text.find(fragment), std::string::npos) << expectation.language << " lacks: " << fragment;
        }
        // The redirect to the query's `app` value is never unconditional.
        EXPECT_EQ(text.find("redirects to the `app` URL"), std::string::npos);
    }
}

}  // namespace
}  // namespace lumra::test

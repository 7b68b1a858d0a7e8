// Saving a product's service keys, setting up its payments and opening its
// admin panel, against the cloud stand-in, with the registry and pipeline
// store the actions report to.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/foundation/key_value_store.h"
#include "app/product/services/service_actions.h"
#include "app/product/services/services_summary.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using fakes::StandInOutcome;
using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kSecretsPath = "/api/backend/function-secrets";
constexpr const char* kPaymentsPath = "/api/backend/payments-config";
constexpr const char* kAdminLinkPath = "/api/backend/admin-link";

// The error texts expected below are the English ones for this sign-in mode, so each action is
// given this wording.
const app::Wording kEnglish{"en", app::AuthMode::Lumra};

class ProductServicesTest : public CloudFixture {
protected:
    void SetUp() override {
        CloudFixture::SetUp();
        service.emplace(cloud());
        app::ProjectRecord record;
        record.id = "p1";
        record.projectDir = (home.path() / "p1").string();
        // RESEND_API_KEY counts as provided from the start, in the record and in the pipeline
        // state alike. That is why it comes first in the lists expected later, even where a test
        // never saves it.
        record.providedSecrets = {"RESEND_API_KEY"};
        ASSERT_TRUE(projects.add(record).ok());
        pipeline.update([](app::PipelineState& state) {
            state.currentProjectId = "p1";
            state.requiredSecrets = {"OPENAI_API_KEY", "RESEND_API_KEY", "STRIPE_SECRET_KEY"};
            state.providedSecrets = {"RESEND_API_KEY"};
        });
    }

    // A signed-in context. Tests for a failure before the server can help build their own with no
    // token in the last place.
    app::BackendContext context() const { return {*service, http, clock, std::string("tok-1")}; }

    // Requests pile up over a whole test, so callers compare the count before and after an action,
    // or look at the last body.
    std::vector<nlohmann::json> bodiesSentTo(std::string_view path) const {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : standIn.requests())
            if (request.path == path) bodies.push_back(nlohmann::json::parse(request.body));
        return bodies;
    }
    std::vector<std::string> recordedSecrets() const { return projects.find("p1").value().providedSecrets; }

    // The order of these members matters: db opens a file inside home, and projects works on db.
    // They are destroyed in reverse, so the database object is gone before the folder.
    TempHome home;
    app::KeyValueStore db{home.path() / "state.db"};
    app::ProjectRegistry projects{db};
    app::PipelineStore pipeline;
    SkippingClock clock;
    // Empty until SetUp fills it, because its settings come from cloud() and the base fixture is
    // set up first.
    std::optional<app::CloudService> service;
};

TEST_F(ProductServicesTest, SavesTypedKeysInOrderAndRecordsTheirNames) {
    // Spaces and line breaks around a key are cut off before sending. The middle key is nothing
    // but blanks, so it is skipped without an error and the save goes on to the next one.
    const Keys keys{{"OPENAI_API_KEY", "  sk-openai-1 \n"}, {"RESEND_API_KEY", " \t "}, {"STRIPE_SECRET_KEY", "sk_x"}};
    const auto saved = app::saveServiceKeys(context(), projects, pipeline, "p1", keys, kEnglish);

    EXPECT_EQ(saved.saved, (std::vector<std::string>{"OPENAI_API_KEY", "STRIPE_SECRET_KEY"}));
    EXPECT_EQ(saved.error, std::nullopt);
    EXPECT_EQ(standIn.secrets("p1"),
              (std::map<std::string, std::string>{{"OPENAI_API_KEY", "sk-openai-1"}, {"STRIPE_SECRET_KEY", "sk_x"}}));
    // New names are appended behind the one already there, in the order they were saved.
    const std::vector<std::string> provided{"RESEND_API_KEY", "OPENAI_API_KEY", "STRIPE_SECRET_KEY"};
    EXPECT_EQ(pipeline.get().providedSecrets, provided);
    EXPECT_EQ(recordedSecrets(), provided);

    // Saved again after another product was opened: only the record learns it.
    pipeline.update([](app::PipelineState& state) {
        state.currentProjectId = "p2";
        state.providedSecrets = {};
    });
    const Keys changed{{"OPENAI_API_KEY", "sk-2"}};
    const auto again = app::saveServiceKeys(context(), projects, pipeline, "p1", changed, kEnglish);
    EXPECT_EQ(again.saved, std::vector<std::string>{"OPENAI_API_KEY"});
    // The state now belongs to p2, so a key saved for p1 must not appear in it.
    EXPECT_TRUE(pipeline.get().providedSecrets.empty());
    // The name was recorded by the first save, so saving it again changes the value on the server
    // but adds no second entry.
    EXPECT_EQ(recordedSecrets(), provided);
    EXPECT_EQ(standIn.secrets("p1").at("OPENAI_API_KEY"), "sk-2");
}

TEST_F(ProductServicesTest, AFailedKeyStopsTheSaveAndKeepsTheKeysBeforeIt) {
    const std::string second = "re_secret_4711";
    // The answers are used in order: the first key is accepted, the second refused with a message
    // that quotes its value.
    standIn.answer("POST", kSecretsPath,
                   {StandInOutcome::json(200, {{"ok", true}}),
                    StandInOutcome::json(400, {{"error", "Key " + second + " rejected"}})});
    const Keys keys{{"OPENAI_API_KEY", "sk-1"}, {"RESEND_API_KEY", second}, {"STRIPE_SECRET_KEY", "sk_3"}};
    const auto saved = app::saveServiceKeys(context(), projects, pipeline, "p1", keys, kEnglish);

    EXPECT_EQ(saved.saved, std::vector<std::string>{"OPENAI_API_KEY"});
    ASSERT_TRUE(saved.error);
    // The server's message repeats the key, and the error handed back must not.
    EXPECT_EQ(saved.error->find(second), std::string::npos) << *saved.error;
    // Two requests for three keys: the save ends at the failure and never sends STRIPE_SECRET_KEY.
    EXPECT_EQ(bodiesSentTo(kSecretsPath).size(), 2u);
    // RESEND_API_KEY is here from the set-up, not from the refused attempt.
    const std::vector<std::string> provided{"RESEND_API_KEY", "OPENAI_API_KEY"};
    EXPECT_EQ(pipeline.get().providedSecrets, provided);
    EXPECT_EQ(recordedSecrets(), provided);
    // Neither the store nor the record holds a value.
    EXPECT_EQ(pipeline.snapshot().dump().find(second), std::string::npos);
    // Looks through the registry's raw stored text, so a saved value would be found in whatever
    // field it had landed.
    EXPECT_EQ(db.get(app::ProjectRegistry::kKey).value().value_or("").find("sk-1"), std::string::npos);

    // A failure in no words meant for the user gives way to the app's own.
    const app::BackendContext signedOut{*service, http, clock, std::nullopt};
    const Keys retried{{"RESEND_API_KEY", second}};
    const auto refused = app::saveServiceKeys(signedOut, projects, pipeline, "p1", retried, kEnglish);
    EXPECT_TRUE(refused.saved.empty());
    EXPECT_EQ(refused.error, "Couldn’t save the key. Try again; if it persists, contact Support.");
}

TEST_F(ProductServicesTest, PaymentsSendTheAmountInCentsOrNothing) {
    struct Case {
        std::string amount;
        std::optional<long long> cents;  // none: refused before sending
    };
    // A comma works as the decimal sign, so "9,99" becomes 999 cents, and blanks around a number
    // are ignored, so " 12 " becomes 1200. An amount of 49 cents is refused, as is a number
    // followed by letters.
    const std::vector<Case> cases{{"9,99", 999}, {" 12 ", 1200}, {"0.49", std::nullopt}, {"9abc", std::nullopt}};
    for (const auto& each : cases) {
        const app::PaymentsForm form{" sk_test_1 ", "whsec_2\n", each.amount, app::PaymentCurrency::Eur,
                                     app::PaymentInterval::Year};
        const auto before = bodiesSentTo(kPaymentsPath).size();
        const auto answer = app::enablePayments(context(), "p1", form, kEnglish);
        const auto sent = bodiesSentTo(kPaymentsPath);
        if (!each.cents) {
            EXPECT_EQ(answer.outcome, app::PaymentsOutcome::InvalidAmount) << each.amount;
            // An unchanged count shows that the amount is checked before anything goes to the
            // server.
            EXPECT_EQ(sent.size(), before) << each.amount;
            continue;
        }
        EXPECT_EQ(answer.outcome, app::PaymentsOutcome::Enabled) << each.amount;
        ASSERT_EQ(sent.size(), before + 1) << each.amount;
        EXPECT_EQ(sent.back()["amountCents"], *each.cents);
    }
    // Holds the last accepted form, the one for 1200 cents. Both secrets arrive trimmed, and
    // currency and interval as lower-case words.
    EXPECT_EQ(standIn.payments("p1"), (nlohmann::json{{"stripeSecret", "sk_test_1"},
                                                      {"stripeWebhookSecret", "whsec_2"},
                                                      {"amountCents", 1200},
                                                      {"currency", "eur"},
                                                      {"interval", "year"}}));

    const app::BackendContext signedOut{*service, http, clock, std::nullopt};
    const auto failed = app::enablePayments(signedOut, "p1", {"sk_1", "whsec_1", "9"}, kEnglish);
    EXPECT_EQ(failed.outcome, app::PaymentsOutcome::Failed);
    EXPECT_EQ(failed.error, "Couldn’t set up payments. Try again; if it persists, contact Support.");
}

TEST_F(ProductServicesTest, TheAdminPanelOpensOnThePreviewOrTheLiveProduct) {
    struct Case {
        std::string name;
        app::PreviewStatus preview;
        std::optional<std::string> previewUrl;
        std::optional<std::string> recordLive;
        std::optional<nlohmann::json> sent;  // none: nothing is asked
    };
    // A running preview wins over a live address, and a URL without a port is sent as port 5173. A
    // preview that is still starting does not count, so that case goes to the live product. With
    // neither there is nothing to open, and the user is told to run the product first.
    const std::vector<Case> cases{
        {"default port", app::PreviewStatus::Running, "http://localhost/", std::nullopt,
         nlohmann::json{{"clientId", "p1"}, {"target", "preview"}, {"port", 5173}}},
        {"own port", app::PreviewStatus::Running, "http://127.0.0.1:5174/", "https://kafe.lumra.app",
         nlohmann::json{{"clientId", "p1"}, {"target", "preview"}, {"port", 5174}}},
        {"preview still starting", app::PreviewStatus::Starting, "http://127.0.0.1:5174/", "https://kafe.lumra.app",
         nlohmann::json{{"clientId", "p1"}, {"target", "live"}}},
        {"neither", app::PreviewStatus::Idle, std::nullopt, std::nullopt, std::nullopt},
    };
    const std::string link = "https://kafe.lumra.app/admin?token=t1";
    standIn.answer("POST", kAdminLinkPath, StandInOutcome::json(200, {{"link", link}}));
    for (const auto& each : cases) {
        // The record carries over from one case to the next, so the live address is written each
        // time, including when there is none.
        ASSERT_TRUE(projects.update("p1", {{"deployUrl", app::orNull(each.recordLive)}}).ok());
        pipeline.update([&](app::PipelineState& state) {
            state.previewStatus = each.preview;
            state.previewUrl = each.previewUrl;
        });
        std::vector<std::string> opened;
        const auto before = bodiesSentTo(kAdminLinkPath).size();
        const auto answer = app::openAdminPanel(
            context(), projects, pipeline.get(),
            [&](const std::string& url) {
                opened.push_back(url);
                return success();
            },
            kEnglish);
        const auto sent = bodiesSentTo(kAdminLinkPath);
        if (!each.sent) {
            EXPECT_EQ(answer.outcome, app::AdminOutcome::NeedRun) << each.name;
            EXPECT_EQ(sent.size(), before) << each.name;
            EXPECT_TRUE(opened.empty()) << each.name;
            continue;
        }
        EXPECT_EQ(answer.outcome, app::AdminOutcome::Opened) << each.name;
        ASSERT_EQ(sent.size(), before + 1) << each.name;
        EXPECT_EQ(sent.back(), *each.sent) << each.name;
        // The opener gets exactly the link the server returned, and gets it once.
        EXPECT_EQ(opened, std::vector<std::string>{link}) << each.name;
    }
}

TEST_F(ProductServicesTest, AnAdminLinkThatFailsOpensNothing) {
    // Here the live address sits in the pipeline state and not in the record, which is enough for
    // the action to ask for a link.
    pipeline.update([](app::PipelineState& state) { state.deployUrl = "https://kafe.lumra.app"; });
    // Puts the URL into its error on purpose, so the test would notice if that text were passed on
    // to the user.
    const auto failingOpen = [](const std::string& url) -> Status { return fail("cannot open '" + url + "'"); };
    int opens = 0;
    const auto countingOpen = [&](const std::string&) {
        ++opens;
        return success();
    };

    // The stand-in knows no publish of p1: the link is refused as not deployed.
    const auto refused = app::openAdminPanel(context(), projects, pipeline.get(), countingOpen, kEnglish);
    EXPECT_EQ(refused.outcome, app::AdminOutcome::Failed);
    ASSERT_TRUE(refused.error);
    EXPECT_FALSE(refused.error->empty());
    EXPECT_EQ(opens, 0);

    // A browser that cannot open the sign-in link must not have it quoted.
    standIn.answer("POST", kAdminLinkPath, StandInOutcome::json(200, {{"link", "https://kafe.lumra.app/a?t=s3"}}));
    const auto unopened = app::openAdminPanel(context(), projects, pipeline.get(), failingOpen, kEnglish);
    EXPECT_EQ(unopened.outcome, app::AdminOutcome::Failed);
    EXPECT_EQ(unopened.error, "Couldn't prepare the admin login — try again in a moment.");
}

TEST_F(ProductServicesTest, TheSummaryNamesMissingKeysAndWhatIsOffered) {
    // A local copy, so the changes below do not reach the store.
    auto state = pipeline.get();
    state.hasPayments = true;
    state.isAdmin = true;
    auto summary = app::servicesSummary(*service, state, std::nullopt);
    // Missing means required but not provided, in the order of the required list. RESEND_API_KEY
    // drops out because the set-up marks it as provided.
    EXPECT_EQ(summary.missingKeys, (std::vector<std::string>{"OPENAI_API_KEY", "STRIPE_SECRET_KEY"}));
    EXPECT_EQ(summary.requiredKeys[1], (app::RequiredKey{"RESEND_API_KEY", true}));
    EXPECT_TRUE(summary.paymentBeta);
    EXPECT_TRUE(summary.paymentsOffered);
    EXPECT_TRUE(summary.adminOffered);
    // There is no live address yet, so there is no webhook URL to show.
    EXPECT_EQ(summary.webhookUrl, std::nullopt);

    // Two things change together: payments are now handled by the edge variant, and the Stripe key
    // is no longer required. After that neither the beta note nor the payment set-up is offered.
    state.edgePayments = true;
    state.requiredSecrets = {"OPENAI_API_KEY"};
    summary = app::servicesSummary(*service, state, "https://kafe-menu.lumra.app/");
    EXPECT_FALSE(summary.paymentBeta);
    EXPECT_FALSE(summary.paymentsOffered);
    EXPECT_EQ(summary.webhookUrl, standIn.baseUrl() + "/api/app/stripe-webhook?slug=kafe-menu");
}

}  // namespace
}  // namespace lumra::test

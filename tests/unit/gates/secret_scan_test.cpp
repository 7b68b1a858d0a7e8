#include "app/pipeline/gates/secret_scan.h"

#include <gtest/gtest.h>

#include "product_folder.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::SecretFindings;

TEST(SecretScan, KeysAndSecretNamesInClientCodeAreFound) {
    struct Case {
        const char* name;
        std::string text;
        SecretFindings found;
    };
    const std::vector<Case> cases{
        {"anthropic", R"(const k = "sk-ant-api03-AbCdEf123456_-xyz";)", {"anthropic-key"}},
        {"openai project key", R"(key: 'sk-proj-abcdefghij_KLMNOPQRST-uvw')", {"openai-key"}},
        {"openai older key", R"(key: "sk-abcdefghijklmnopqrstuvwxyz012345")", {"openai-key"}},
        {"stripe secret and restricted", "sk_live_abcdefghij12 rk_test_0123456789ab",
         {"stripe-secret", "stripe-restricted"}},
        {"supabase management token", "sbp_0123456789abcdef0123456789abcdef01234567", {"supabase-mgmt-token"}},
        {"stripe webhook secret", "whsec_abcdefghijklmnopqrstuvwx", {"stripe-webhook-secret"}},
        {"server-only names", "const n = process.env.STRIPE_SECRET_KEY;", {"payment-server-secret-name"}},
        {"secret-like VITE names, both reads",
         R"(import.meta.env.VITE_OPENAI_API_KEY; process.env["VITE_DB_PASSWORD"]; import.meta.env.VITE_ADMIN_TOKEN)",
         {"VITE_OPENAI_API_KEY", "VITE_DB_PASSWORD", "VITE_ADMIN_TOKEN"}},
        {"public VITE names",
         "import.meta.env.VITE_SUPABASE_ANON_KEY; import.meta.env.VITE_STRIPE_PUBLISHABLE_KEY; "
         "import.meta.env.VITE_SENTRY_DSN; import.meta.env.VITE_GA_KEY; import.meta.env.VITE_APP_TITLE; "
         "import.meta.env.VITE_KEYBOARD_LAYOUT",
         {}},
        {"too short or look-alike", "sk_live_short sk-spinner-large-container-wrapper task-ant-api03-abcdefghijk", {}},
        {"keys inside comments do not count", "/* sk_live_abcdefghij12 */ // rk_live_abcdefghij12\nok();", {}},
        {"a URL before the key keeps it in view", R"(fetch("//api.example.com", { k: "sk_test_abcdefghij12" }))",
         {"stripe-secret"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::findSecrets(c.text), c.found);
    }
}

TEST(SecretScan, OnlyClientCodeAndEnvironmentFilesAreRead) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"src/App.tsx", true},          {"src/lib/pay.mjs", true},   {"src/Widget.vue", true},
        {"src/pages/index.astro", true}, {".env", true},              {".env.production", true},
        {"app/.env.local", true},        {".env.Production", false},  {".env.example.1", false},
        {"README.md", false},            {"src/data.json", false},
        {"supabase/functions/checkout/index.ts", false},
        {"packages/api/supabase/functions/x.ts", false},
        {"src/supabase/client.ts", true},
    };
    for (const auto& [path, scanned] : cases) EXPECT_EQ(app::isScannedFile(path), scanned) << path;
}

TEST(SecretScan, TheFolderScanFindsEnvironmentKeysButNotServerFunctions) {
    TempHome home;
    const auto folder = home.projectsRoot() / "shop";
    const std::string key = "STRIPE_KEY=sk_live_0123456789abcdef\n";
    writeProductFile(folder, "supabase/functions/checkout/index.ts", "const k = 'sk_live_0123456789abcdef';");
    writeProductFile(folder, "node_modules/lib/index.js", "const k = 'rk_live_0123456789abcdef';");
    writeProductFile(folder, "src/main.ts", "console.log(import.meta.env.VITE_SUPABASE_URL);");
    EXPECT_TRUE(app::scanSecrets(folder).empty());

    writeProductFile(folder, ".env.production", key);
    EXPECT_EQ(app::scanSecrets(folder), (SecretFindings{"stripe-secret"}));
}

TEST(SecretScan, FindingsTurnAnyReviewIntoACriticalIssue) {
    const app::ReviewReport clean{{app::ReviewVerdict::Clean, "All fine.", app::ReviewSeverity::None}, std::nullopt};
    EXPECT_EQ(app::mergeSecretFindings(clean, {}, "en"), clean);

    const auto merged = app::mergeSecretFindings(clean, {"stripe-secret", "VITE_DB_PASSWORD"}, "en");
    EXPECT_EQ(merged.result.verdict, app::ReviewVerdict::Issues);
    EXPECT_EQ(merged.result.severity, app::ReviewSeverity::Critical);
    EXPECT_EQ(merged.count, 2);
    EXPECT_EQ(merged.result.summary,
              "An API key is embedded in your product's code where anyone could see it — I need to move it to a "
              "secure server side before publishing.");

    const app::ReviewReport issues{{app::ReviewVerdict::Issues, "x", app::ReviewSeverity::Low}, 3};
    const auto turkish = app::mergeSecretFindings(issues, {"openai-key"}, "tr");
    EXPECT_EQ(turkish.count, 4);
    EXPECT_EQ(turkish.result.summary,
              "Ürününün koduna herkesin görebileceği bir API anahtarı gömülmüş — yayınlamadan önce bunu güvenli "
              "sunucu tarafına taşımam gerekiyor.");
}

}  // namespace
}  // namespace lumra::test

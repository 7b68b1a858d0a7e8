/*
 * Follows a product's edge functions from their folders to the deploy request. Collecting picks
 * valid folders under supabase/functions and applies limits on count and size; deploying sends the
 * result with a flag taken from the public marker. The names of needed secrets come from a
 * separate scan that ignores those limits, and they are reported whatever the outcome of the
 * deploy. The tests build real folders and links, then check the lists, the request body and the
 * log lines.
 */
#include "app/backend/edge_functions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/captured_diagnostics.h"
#include "backend_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using fakes::StandInOutcome;

constexpr const char* kDeployFunctionsPath = "/api/backend/deploy-functions";

class EdgeFunctionsTest : public SignedInFixture {
protected:
    void addFunction(const std::string& slug, const std::string& code) const {
        writeText(functions / slug / "index.ts", code);
    }

    std::vector<std::string> collectedSlugs() const {
        std::vector<std::string> slugs;
        for (const auto& function : app::collectEdgeFunctions(home.path())) slugs.push_back(function.slug);
        return slugs;
    }

    TempHome home;
    // Must stay below home: members are initialised in the order of declaration, and this one
    // reads the path of home.
    fs::path functions = home.path() / "supabase" / "functions";
};

// Two digits make name order equal to number order; otherwise "fn-10" would sort before "fn-2".
std::string padded(std::size_t index) { return (index < 10 ? "fn-0" : "fn-") + std::to_string(index); }

TEST(EdgeFunctionNames, AcceptsShortAsciiNamesThatBeginAndEndWithALetterOrDigit) {
    // The length limit is 56: a name that long passes and one of 57 fails.
    for (const auto& name : std::vector<std::string>{"a", "Pay", "send-mail_2", std::string(56, 'x')})
        EXPECT_TRUE(app::isEdgeFunctionName(name)) << name;
    for (const auto& name :
         std::vector<std::string>{"", "-x", "x-", "_x", "x_", "with space", "ça", "a.b", std::string(57, 'x')})
        EXPECT_FALSE(app::isEdgeFunctionName(name)) << name;
}

TEST_F(EdgeFunctionsTest, TakesTheFirstTwentyValidFoldersInNameOrder) {
    // Created backwards, so the listing order of the file system is not the
    // order that counts.
    for (std::size_t i = 25; i-- > 0;) addFunction(padded(i), "export default 1;");
    // Names that differ only in letter case count as one, and the first in order wins, so a1 must
    // not take a second place.
    addFunction("A1", "export default 1;");
    addFunction("a1", "export default 'same name as A1';");
    for (const char* bad : {"-lead", "trail-", "with space", "fn.dot"}) addFunction(bad, "export default 1;");
    // Both of these sort between fn-00 and fn-01, so counting either would push fn-18 out of the
    // expected list.
    fs::create_directories(functions / "fn-00a");  // no index.ts
    writeText(functions / "fn-00b", "a file, not a folder");

    // Capitals sort first, so A1 leads and 19 places remain: fn-00 to fn-18.
    std::vector<std::string> expected{"A1"};
    for (std::size_t i = 0; i < 19; ++i) expected.push_back(padded(i));
    EXPECT_EQ(collectedSlugs(), expected);
}

TEST_F(EdgeFunctionsTest, SkipsBlankAndOversizedFunctionsAndStopsAtTheTotalLimit) {
    // Both unusable functions sort before a1, which shows that they are passed over without ending
    // the walk. The size limit is inclusive: one byte more is refused, while a1 to a4 have exactly
    // the limit.
    addFunction("a0-big", std::string(app::kMaxEdgeFunctionBytes + 1, 'x'));
    addFunction("a0-blank", " \n\t\r\n");
    for (const char* slug : {"a1", "a2", "a3", "a4"}) addFunction(slug, std::string(app::kMaxEdgeFunctionBytes, 'x'));
    // The four above fill the total exactly; the next one would pass it, and
    // collecting stops there instead of looking for something smaller.
    addFunction("a5", "x");
    addFunction("a6", "y");

    EXPECT_EQ(collectedSlugs(), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
}

TEST_F(EdgeFunctionsTest, NeverReadsThroughASymbolicLink) {
    const fs::path outside = home.path() / "outside";
    writeText(outside / "fn" / "index.ts", "private");
    writeText(outside / "secret.ts", "private");
    addFunction("kept", "export default 1;");
    // Two ways out are tried: a linked folder, and a real folder whose index.ts is a link. Both
    // targets hold usable code, so only the links themselves can be the reason for leaving them
    // out.
    fs::create_symlink(outside / "fn", functions / "linked-folder");
    fs::create_directories(functions / "linked-index");
    fs::create_symlink(outside / "secret.ts", functions / "linked-index" / "index.ts");
    EXPECT_EQ(collectedSlugs(), (std::vector<std::string>{"kept"}));

    // A product whose whole functions folder is a link has no functions.
    TempHome other;
    fs::create_directories(other.path() / "supabase");
    fs::create_symlink(functions, other.path() / "supabase" / "functions");
    EXPECT_TRUE(app::collectEdgeFunctions(other.path()).empty());
    EXPECT_TRUE(app::collectEdgeFunctions(home.path() / "missing").empty());
}

TEST(EdgeFunctionMarker, CountsOnlyALineThatIsTheMarkerAlone) {
    struct Case {
        const char* code;
        bool isPublic;
    };
    // The marker must fill its line apart from spaces and tabs around the slashes and the word. A
    // lone carriage return ends a line too, so the third case counts. Code before it, words after
    // it or a longer word such as "@lumra-publicity" make it ordinary text.
    const std::vector<Case> cases{
        {"// @lumra-public\nDeno.serve(() => new Response());", true},
        {"import x from 'y';\r\n \t//\t@lumra-public \t\r\nDeno.serve();", true},
        {"a();\r//@lumra-public\rb();", true},
        {"Deno.serve(); // @lumra-public", false},
        {"// @lumra-public but only for GET", false},
        {"/* @lumra-public */", false},
        {"// @lumra-publicity", false},
        {"const note = '// @lumra-public';", false},
    };
    for (const auto& each : cases) EXPECT_EQ(app::hasPublicMarker(each.code), each.isPublic) << each.code;
}

TEST(EdgeFunctionSecrets, FindsTheLiteralEnvironmentReadsOutsideComments) {
    // The first line hides a trap: the slashes in the address sit inside a string, and taking them
    // for a comment would lose OPENAI_API_KEY behind them.
    const std::vector<app::EdgeFunction> functions{
        {"ai",
         "const cdn = \"//cdn.example.com/lib.js\"; const key = Deno.env.get(\"OPENAI_API_KEY\");\n"
         "const url = Deno.env.get('SUPABASE_URL'), mail = Deno.env.get('RESEND_API_KEY');\n"
         "// const old = Deno.env.get(\"COMMENTED_KEY\");\n"
         "/* Deno.env.get(\"BLOCK_KEY\") */\n",
         true},
        {"mail",
         "const a = Deno.env.get( `EMAIL_FROM` );\n"
         "const b = Deno.env.get(\"RESEND_API_KEY\");\n"
         "const c = Deno.env.get(\n  \"STRIPE_SECRET_KEY\"\n);\n"
         "const d = Deno.env.get(name);\n"
         "const e = Deno.env.get(\"lower_case\");\n"
         "const f = Deno.env.get(\"SB_REGION\") + Deno.env.get(\"DENO_DEPLOYMENT_ID\");\n"
         "const g = Deno.env.get(\"A\");\n"
         "const h = Deno.env.get(\"MIXED_QUOTES');\n"
         "const i = Deno.env.get(\"" + std::string(64, 'L') + "\");\n"
         "const j = Deno.env.get(\"" + std::string(63, 'M') + "\");\n",
         false},
    };
    // The result is sorted and free of duplicates, so RESEND_API_KEY appears once. SUPABASE_URL,
    // SB_REGION and DENO_DEPLOYMENT_ID are left out, as are variables, lower case and mismatched
    // quotes. Length matters as well: one letter is too short, 63 pass and 64 do not.
    EXPECT_EQ(app::requiredSecretNames(functions),
              (std::vector<std::string>{"EMAIL_FROM", std::string(63, 'M'), "OPENAI_API_KEY", "RESEND_API_KEY",
                                        "STRIPE_SECRET_KEY"}));
}

TEST_F(EdgeFunctionsTest, ScansEveryFunctionForSecretNamesWithoutTheUploadLimits) {
    for (std::size_t i = 0; i < 21; ++i) addFunction(padded(i), "export default 1;");
    // Replaces the last of the 21 functions. As number 21 it falls behind the limit of twenty, and
    // "big" exceeds the size limit, so collecting sees neither key. The scan finds both, but it
    // still applies the name rule and skips "bad name".
    addFunction("fn-20", "Deno.env.get('LATE_KEY');");
    addFunction("big", "Deno.env.get('BIG_KEY');" + std::string(app::kMaxEdgeFunctionBytes, ' '));
    addFunction("bad name", "Deno.env.get('BAD_NAME_KEY');");
    EXPECT_TRUE(app::requiredSecretNames(app::collectEdgeFunctions(home.path())).empty());
    EXPECT_EQ(app::scanRequiredSecretNames(home.path()), (std::vector<std::string>{"BIG_KEY", "LATE_KEY"}));
}

TEST(EdgeFunctionSecrets, KnowsThePaymentProvidersKeys) {
    for (const char* name : {"STRIPE_SECRET_KEY", "IYZICO_API_KEY", "IYZIPAY_SECRET"})
        EXPECT_TRUE(app::paymentSecret(name)) << name;
    // The provider must open the name in capitals with an underscore after it; "STRIPE" alone is
    // not enough.
    for (const char* name : {"OPENAI_API_KEY", "MY_STRIPE_KEY", "STRIPE", "stripe_key"})
        EXPECT_FALSE(app::paymentSecret(name)) << name;
}

TEST_F(EdgeFunctionsTest, DeploysAndTellsTheOutcomeWithTheSecretNames) {
    addFunction("checkout", "const k = Deno.env.get('STRIPE_SECRET_KEY');");
    addFunction("webhook", "// @lumra-public\nDeno.serve();");
    const std::vector<std::string> names{"STRIPE_SECRET_KEY"};
    struct Case {
        const char* name;
        StandInOutcome answer;
        app::EdgeDeploy outcome;
        std::vector<std::string> log;
    };
    // Success depends on the list of failures: an empty or absent one is Ok, and one entry makes
    // the whole deploy Failed. A 404 means that the service has no such feature, so it is skipped
    // silently. Only the refusal with 500 writes a log line.
    const std::vector<Case> cases{
        {"all deployed", StandInOutcome::json(200, {{"failed", nlohmann::json::array()}}), app::EdgeDeploy::Ok, {}},
        {"answer without a list", StandInOutcome::text(200, "deployed"), app::EdgeDeploy::Ok, {}},
        {"some failed", StandInOutcome::json(200, {{"failed", {"webhook"}}}), app::EdgeDeploy::Failed, {}},
        {"not offered", StandInOutcome::json(404, {{"error", "not_found"}}), app::EdgeDeploy::Skipped, {}},
        {"refused", StandInOutcome::json(500, {{"error", "boom"}}), app::EdgeDeploy::Failed,
         {"[lumra] edge-function deploy failed (500)"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        standIn.answer("POST", kDeployFunctionsPath, each.answer);
        CapturedDiagnostics diagnostics;
        EXPECT_EQ(app::deployEdgeFunctions(context(), "p-1", home.path()),
                  (app::EdgeDeployResult{each.outcome, names}));
        EXPECT_EQ(diagnostics.lines(), each.log);
    }

    const auto sent = requestsTo(kDeployFunctionsPath);
    // One request per case: a failed deploy is not tried again.
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");
    EXPECT_EQ(nlohmann::json::parse(sent[0].body),
              (nlohmann::json{{"clientId", "p-1"},
                              {"functions",
                               {{{"slug", "checkout"},
                                 {"code", "const k = Deno.env.get('STRIPE_SECRET_KEY');"},
                                 {"verifyJwt", true}},
                                {{"slug", "webhook"},
                                 {"code", "// @lumra-public\nDeno.serve();"},
                                 {"verifyJwt", false}}}}}));
}

TEST_F(EdgeFunctionsTest, SkipsWithoutFunctionsTokenOrService) {
    addFunction("ai", "Deno.env.get('OPENAI_API_KEY');");
    const app::EdgeDeployResult skipped{app::EdgeDeploy::Skipped, {"OPENAI_API_KEY"}};

    const app::BackendContext signedOut{*service, http, clock, std::nullopt};
    EXPECT_EQ(app::deployEdgeFunctions(signedOut, "p-1", home.path()), skipped);
    TempHome empty;
    EXPECT_EQ(app::deployEdgeFunctions(context(), "p-1", empty.path()), (app::EdgeDeployResult{}));
    EXPECT_TRUE(requestsTo(kDeployFunctionsPath).empty());

    // An unreachable service counts as Skipped, not Failed, and still reports the secret names.
    // Only the start of the log line is compared, because the rest depends on the network error.
    const auto unreachable =
        app::CloudService::create("http://127.0.0.1:" + std::to_string(closedLoopbackPort())).value();
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(app::deployEdgeFunctions({unreachable, http, clock, std::string("tok-1")}, "p-1", home.path()),
              skipped);
    const auto lines = diagnostics.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[lumra] edge-function deploy network error (non-fatal): ")) << lines[0];
}

}  // namespace
}  // namespace lumra::test

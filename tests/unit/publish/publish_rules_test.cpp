/*
 * Checks the rules around publishing that need neither network nor disk: what holds a release
 * back, which warning is shown, how the idea is shortened and how bytes become Base64. The
 * functions get their whole input as arguments, so the tests are mostly tables of inputs and
 * results. The warning rules work in two steps: one code is chosen from the upload's list, then
 * the verification may replace it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/publish/base64.h"
#include "app/publish/publish_texts.h"
#include "app/publish/publish_warnings.h"
#include "app/publish/ship_gate.h"
#include "common/utf8.h"

namespace lumra::test {
namespace {

using app::DeployWarning;
using app::ReviewSeverity;
using app::ReviewVerdict;
using app::ShipGate;
using app::TestStatus;

TEST(ShipGate, SecurityBeforeTestsAndTestsOnlyWithABackend) {
    struct Case {
        const char* name;
        std::optional<ReviewVerdict> verdict;
        std::optional<ReviewSeverity> severity;
        std::optional<TestStatus> tests;
        bool backend;
        std::optional<ShipGate> gate;
    };
    // The security gate needs both the Issues verdict and the critical severity; a critical
    // severity beside a clean verdict is ignored, and a high one does not hold the release. Tests
    // hold it only when they failed and there is a backend. Skipped tests and checks that have not
    // run let it pass.
    const std::vector<Case> cases{
        {"critical finding", ReviewVerdict::Issues, ReviewSeverity::Critical, TestStatus::Pass, false, ShipGate::Security},
        {"critical finding outranks failing tests", ReviewVerdict::Issues, ReviewSeverity::Critical, TestStatus::Fail,
         true, ShipGate::Security},
        {"high finding", ReviewVerdict::Issues, ReviewSeverity::High, TestStatus::Pass, true, std::nullopt},
        {"critical severity beside a clean verdict", ReviewVerdict::Clean, ReviewSeverity::Critical, TestStatus::Pass,
         true, std::nullopt},
        {"failing tests with a backend", ReviewVerdict::Clean, ReviewSeverity::None, TestStatus::Fail, true,
         ShipGate::Test},
        {"failing tests without a backend", ReviewVerdict::Clean, ReviewSeverity::None, TestStatus::Fail, false,
         std::nullopt},
        {"skipped tests with a backend", ReviewVerdict::Clean, ReviewSeverity::None, TestStatus::Skipped, true,
         std::nullopt},
        {"nothing checked yet", std::nullopt, std::nullopt, std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::shipGateFor(c.verdict, c.severity, c.tests, c.backend), c.gate) << c.name;
}

TEST(DeployWarnings, TheMostImportantKnownCodeIsShown) {
    struct Case {
        std::vector<std::string> codes;
        std::optional<DeployWarning> shown;
    };
    // In the pairs of known codes the winner stands second, so taking the first known code would
    // fail. Read together they give the order AuthConfig, AdminAccess, EdgeFunctions, EmailDown,
    // EmailSetup, PublishChecks, with EmailConfirm somewhere above the last. Unknown codes are
    // skipped. A broken data path is not shown from this list; it comes in through
    // warningAfterVerify.
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{"something_new"}, std::nullopt},
        {{"publish_checks_incomplete", "email_confirm_unverified"}, DeployWarning::EmailConfirm},
        {{"admin_bootstrap_failed", "auth_config_failed"}, DeployWarning::AuthConfig},
        {{"edge_functions_failed", "admin_bootstrap_failed"}, DeployWarning::AdminAccess},
        {{"email_delivery_down", "edge_functions_failed"}, DeployWarning::EdgeFunctions},
        {{"email_setup_unverified", "email_delivery_down"}, DeployWarning::EmailDown},
        {{"publish_checks_incomplete", "email_setup_unverified"}, DeployWarning::EmailSetup},
        {{"unknown", "publish_checks_incomplete"}, DeployWarning::PublishChecks},
        {{"data_path_broken"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string list;
        for (const auto& code : c.codes) list += code + " ";
        EXPECT_EQ(app::shownWarning(c.codes), c.shown) << list;
    }
}

TEST(DeployWarnings, ABrokenDataPathReplacesOnlyLesserWarnings) {
    // The second code shows that the broken data path is found beside others and need not come
    // first.
    const std::vector<std::string> broken{"email_delivery_down", "data_path_broken"};
    struct Case {
        std::optional<DeployWarning> current;
        std::optional<DeployWarning> after;
    };
    // This is not the order used by shownWarning: EdgeFunctions ranks above EmailSetup there, yet
    // here EdgeFunctions is replaced and EmailSetup stays.
    const std::vector<Case> cases{
        {std::nullopt, DeployWarning::DataPath},
        {DeployWarning::EmailDown, DeployWarning::DataPath},
        {DeployWarning::PublishChecks, DeployWarning::DataPath},
        {DeployWarning::EdgeFunctions, DeployWarning::DataPath},
        {DeployWarning::EmailConfirm, DeployWarning::EmailConfirm},
        {DeployWarning::AuthConfig, DeployWarning::AuthConfig},
        {DeployWarning::AdminAccess, DeployWarning::AdminAccess},
        {DeployWarning::EmailSetup, DeployWarning::EmailSetup},
    };
    for (const auto& c : cases) {
        const std::string current = c.current ? std::string(enumName(*c.current)) : "none";
        EXPECT_EQ(app::warningAfterVerify(c.current, broken), c.after) << current;
        // Without a broken data path the current warning stays as it is. Even when there is none,
        // another code from the verification is not shown.
        EXPECT_EQ(app::warningAfterVerify(c.current, {"email_delivery_down"}), c.current) << current;
    }
}

TEST(PublishTexts, TheIdeaIsCutAtTwoHundredCharactersNotBytes) {
    EXPECT_EQ(app::publishIdea("Kuaför randevu"), "Kuaför randevu");
    std::string turkish;
    // 250 letters of two bytes each make 500 bytes, and the cut leaves 200 letters in 400 bytes.
    // Counting bytes would have left 100 letters.
    for (int i = 0; i < 250; ++i) turkish += "ş";
    const std::string cut = app::publishIdea(turkish);
    EXPECT_EQ(cut.size(), 400u);
    EXPECT_TRUE(isValidUtf8(cut));
    // The emoji is the 200th character and takes four bytes. It counts as one and is kept whole,
    // so the result has 203 bytes; a count in UTF-16 units would see two there and split it.
    const std::string emoji = std::string(199, 'a') + "\U0001F381" + "tail";
    EXPECT_EQ(app::publishIdea(emoji), std::string(199, 'a') + "\U0001F381");
}

TEST(Base64, StandardAlphabetWithPadding) {
    struct Case {
        std::string bytes;
        std::string encoded;
    };
    // The lengths are given where the bytes contain a zero, which would otherwise end the string
    // early. Two cases produce "/" and "+", the characters in which the standard alphabet differs
    // from the URL-safe one.
    const std::vector<Case> cases{
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
        {"\xfb\xef", "++8="},
        {std::string("\x00", 1), "AA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::base64Encoded(c.bytes), c.encoded) << c.encoded;
        // The length follows from the byte count alone, four characters for each started group of
        // three: 1 byte gives 4, 6 bytes give 8.
        EXPECT_EQ(app::base64Length(c.bytes.size()), c.encoded.size()) << c.encoded;
    }
}

}  // namespace
}  // namespace lumra::test

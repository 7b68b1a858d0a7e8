/*
 * Guards the Turkish and English error texts that are compiled into the program. The two bundles
 * must offer exactly the listed names and codes, with the same placeholders in both languages, and
 * classifyError must turn each code into its text. A new message or code therefore has to go into
 * both bundles and into the list here. The last test feeds broken bundles to the parser and checks
 * the reason it gives.
 */
#include "app/product/errors/error_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/product/errors/classify_error.h"
#include "resources/errors.h"

namespace lumra::app {
namespace {

// Collects placeholders with their braces: in "a {{x}} b" the opening is at 2 and the closing at
// 5, so 5 characters are taken, "{{x}}". An unclosed one takes the rest of the text, which makes
// it differ from a proper one. Because the result is a set, order and repetition may vary between
// languages.
std::set<std::string> placeholders(std::string_view text) {
    std::set<std::string> names;
    for (auto open = text.find("{{"); open != std::string_view::npos; open = text.find("{{", open + 2)) {
        const auto close = text.find("}}", open);
        names.emplace(text.substr(open, close == std::string_view::npos ? std::string_view::npos : close + 2 - open));
    }
    return names;
}

std::set<std::string> names(const std::map<std::string, std::string, std::less<>>& texts) {
    std::set<std::string> out;
    for (const auto& entry : texts) out.insert(entry.first);
    return out;
}

TEST(ErrorTextsTest, BothLanguagesHaveEveryMessageAndCodeWithTheSamePlaceholders) {
    const std::set<std::string> messageNames = {
        "generic",       "unreachable", "transient",   "config",    "billingAccount", "billingOwnKey", "keyRejected",
        "ownKeyRequired", "spendingCap", "status401",  "status403", "status409",      "status429",
    };
    const std::set<std::string> codes = {
        "dist-empty", "too-many-files", "too-large", "no-index", "unsupported-file", "build-failed", "no-url",
        "slug-invalid", "migrate-failed", "deploy-state-unknown", "deploy-timeout", "deploy-network",
        "deploy-failed-500", "deploy-failed-502", "deploy-failed-503", "lumra-auth-required", "ship-required",
        "backend_limit", "provision_rate", "provision_capacity", "not-deployed", "backend-not-ready",
        "feature-unavailable", "no-backend", "backend-missing", "stripe-key-invalid", "domain-taken",
        "claude-max-turns", "claude-run-error", "claude-budget-reached", "claude-stuck-loop", "product-record-failed",
        "github-bad-token",
        "github-push-failed", "github-secret-blocked", "github-api", "github-repo-public", "github-repo-name",
        "android-no-java", "android-old-java", "android-no-sdk", "android-unsigned", "android-failed",
        "android-incomplete",
    };
    // Read from the compiled-in files, so a bundle that does not parse fails here.
    const ErrorTexts turkish = parseErrorTexts(resources::errors::embeddedFile("tr.json").value());
    const ErrorTexts english = parseErrorTexts(resources::errors::embeddedFile("en.json").value());
    for (const ErrorTexts* texts : {&turkish, &english}) {
        EXPECT_EQ(names(texts->messages), messageNames);
        EXPECT_EQ(names(texts->codes), codes);
    }
    // Walking through the Turkish entries is enough, since both bundles were compared with the
    // same set of names above.
    for (const auto& [name, text] : turkish.messages) {
        EXPECT_EQ(placeholders(text), placeholders(english.message(name))) << name;
    }
    for (const auto& [code, text] : turkish.codes) {
        // A code that English lacks makes at() throw, which ends the test as failed.
        EXPECT_EQ(placeholders(text), placeholders(english.codes.at(code))) << code;
        EXPECT_NE(text, english.codes.at(code)) << code << " is not translated";
    }
}

TEST(ErrorTextsTest, EveryCodeIsRecognisedInBothLanguages) {
    for (const std::string language : {"tr", "en"}) {
        const ErrorTexts& texts = errorTexts(language);
        for (const auto& [code, text] : texts.codes) {
            // The bare code is the whole error text here, and each code is expected to be of kind
            // Generic, whatever words it contains.
            EXPECT_EQ(classifyError(code, language, AuthMode::Local), (ClassifiedError{text, ErrorKind::Generic}))
                << language << " " << code;
        }
    }
}

TEST(ErrorTextsTest, MalformedBundlesAreRefusedWithTheReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1]", "not a JSON object"},
        {R"({"messages": {}})", "\"codes\" is missing"},
        {R"({"messages": {"generic": 3}, "codes": {}})", "\"generic\" in \"messages\""},
        {R"({"messages": {}, "codes": {"no-url": ""}})", "\"no-url\" in \"codes\""},
        {"{", "not a JSON object"},
    };
    for (const auto& [json, reason] : cases) {
        try {
            (void)parseErrorTexts(json);
            ADD_FAILURE() << json << " was accepted";
        } catch (const std::logic_error& error) {
            // Only a part of the message is compared, so the wording around the reason may change.
            // An exception that is not a logic_error is not caught here and fails the test.
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace lumra::app

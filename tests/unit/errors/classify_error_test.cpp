/*
 * Pins down how raw error text turns into the message a user sees and its kind, mostly through
 * tables whose rows go through classifyError one by one. The expected English messages stand once
 * as constants that the tables and the single checks share, so a change of wording has to be made
 * here too. The tests after the main table take up word edges, length, language, the types an
 * error may come in, and localizedError, which puts a caller's own text in place of raw text.
 */
#include "app/product/errors/classify_error.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumra::app {

// GoogleTest finds this function through argument-dependent lookup, which does not look into the
// unnamed namespace below, so it has to stay outside it. A failed comparison then shows, for
// example, generic "404".
void PrintTo(const ClassifiedError& error, std::ostream* out) {
    *out << errorKindName(error.kind) << " \"" << error.message << "\"";
}

namespace {

// The expected answer for empty input, for text that counts as technical and for text that is too
// long to show.
const std::string kGeneric = "Something went wrong. You can try again; if it persists, contact us.";
const std::string kUnreachable =
    "Couldn’t reach the server. If your internet looks fine, security software, a work/school network or a VPN may "
    "be blocking it — the quickest fix is to try a different network (e.g. turn on your phone’s hotspot). If it "
    "persists, contact Support and we’ll help.";
// Expected when a server answered but is busy or slow, and for a bare "timeout". Failures to
// connect at all expect kUnreachable instead, though both are of kind Transient.
const std::string kTransient = "There’s heavy load or a temporary hiccup right now. Wait a few minutes and try again.";
const std::string kConfig =
    "A configuration problem came up — retrying may not fix it. Contact support and we’ll look into it quickly.";
const std::string kBillingAccount = "Your balance isn’t enough for this. Add credits from your account and try again.";
// Expected in place of kBillingAccount when the mode is Byok: the same "Payment required (402)"
// yields either text, depending only on the mode.
const std::string kBillingOwnKey =
    "Your Anthropic account is out of (or low on) credit. Add credit/payment in the Anthropic Console and try again "
    "— this is not a Lumra balance; you run the AI with your own key.";
// Only rows with the own-key mode expect this. The same "invalid x-api-key" in account mode
// expects kConfig, because that user has no key to replace.
const std::string kKeyRejected =
    "Your Anthropic key is invalid or was rejected. Check it and re-add it from the Account panel.";
const std::string kOwnKeyRequired =
    "To run the AI, add your own Anthropic key: Account → Anthropic key. (Lumra-managed AI is currently off; you run "
    "directly with your own key.)";
// Text about a daily limit expects this in both modes, and it wins over the balance messages even
// when a 402 is attached.
const std::string kSpendingCap =
    "You’ve hit your daily spending limit (a safety cap). Your balance may be fine — this limit resets each day. Try "
    "again tomorrow, or contact us to raise it.";
const std::string k401 = "Couldn’t verify your access for this. Reconnect your account and try again.";
const std::string k403 = "Your balance/permission isn’t enough for this. Check your account.";
const std::string k409 = "That name/domain is already in use. Try another one.";
const std::string k429 = "Too many attempts. Wait a moment and try again.";
const std::string kBackendLimit =
    "You’ve reached the limit of database-backed apps you can run at once. To make room, delete an app you no longer "
    "use (deleting it also removes that app’s cloud backend, freeing a slot). Still stuck? Contact us.";
const std::string kTooLarge =
    "The package came out larger than expected to publish — this is on us to handle. Try again; if it persists, "
    "contact Support and we’ll sort it out.";

// The unit may take several bytes: repeated("ş", 200) is 200 characters but 400 bytes of UTF-8,
// which is what lets the length checks tell characters from bytes.
std::string repeated(std::string_view unit, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += unit;
    return text;
}

// One row of a table: the error text and mode that go in, and the message and kind that must come
// out together.
struct Case {
    std::string error;
    AuthMode mode;
    std::string message;  // English
    ErrorKind kind;
};

// Many rows fit more than one rule, and the expected result shows which rule must win.
// "BYOK_REQUIRED (403)" contains a status, yet expects the own-key message and not k403;
// "deploy-failed-503" has its own text, while "deploy-failed-504" falls through to the transient
// rule. Moving a rule in the classifier can therefore break rows that look unrelated to it.
TEST(ClassifyErrorTest, RulesApplyInOrder) {
    const AuthMode account = AuthMode::Lumra;
    const AuthMode ownKey = AuthMode::Byok;
    // Near the end, the row built from 100 times "a " plus "b" is 201 characters, one over the
    // limit. The "b" matters: without it, trimming would drop the last space and leave 199, which
    // is short enough to be shown. The two "Bkz." rows differ only in the path after the host, and
    // that path is what makes the text technical.
    const std::vector<Case> cases = {
        {"", account, kGeneric, ErrorKind::Generic},
        {" \n\u00A0", account, kGeneric, ErrorKind::Generic},
        // Failure codes, alone or with the service's HTTP status.
        {"deploy-timeout", account,
         "Publishing timed out (slow or dropped connection). Check your connection and try again.", ErrorKind::Generic},
        {"  no-url\n", account, "Publishing didn’t complete. You can try again.", ErrorKind::Generic},
        {"backend_limit (409)", account, kBackendLimit, ErrorKind::Generic},
        {"backend_limit(409) ", account, kBackendLimit, ErrorKind::Generic},
        {"deploy-failed-503", account, "The publishing service is busy right now. Try again shortly.",
         ErrorKind::Generic},
        {"deploy-failed-504", account, kTransient, ErrorKind::Transient},
        {"Deploy-Timeout", account, kTransient, ErrorKind::Transient},  // codes are exact; "timeout" still counts
        // Own key and spending cap come before any status.
        {"BYOK_REQUIRED (403)", account, kOwnKeyRequired, ErrorKind::Config},
        {"Lumra-managed AI is disabled", ownKey, kOwnKeyRequired, ErrorKind::Config},
        {"spend_cap_exceeded (402)", ownKey, kSpendingCap, ErrorKind::Billing},
        {"Daily spend limit reached", account, kSpendingCap, ErrorKind::Billing},
        {"Your daily cap was hit", account, kSpendingCap, ErrorKind::Billing},
        // Statuses.
        {"Invalid session (401)", account, k401, ErrorKind::Config},
        {"Payment required (402)", account, kBillingAccount, ErrorKind::Billing},
        {"Payment required (402)", ownKey, kBillingOwnKey, ErrorKind::Billing},
        {"Not allowed (403)", account, k403, ErrorKind::Billing},
        {"Slug is taken (409)", account, k409, ErrorKind::Generic},
        {"Body too big ( 413)", account, kTooLarge, ErrorKind::Generic},
        {"Slow down (429)", account, k429, ErrorKind::Transient},
        {"Request took too long (408)", account, kTransient, ErrorKind::Transient},
        {"Internal error (500)", account, kTransient, ErrorKind::Transient},
        {"deploy-failed-507", account, kTransient, ErrorKind::Transient},
        {"Not found (404)", account, kGeneric, ErrorKind::Generic},
        // Network trouble.
        {"TypeError: Failed to fetch", account, kUnreachable, ErrorKind::Transient},
        {"FAILED TO FETCH", account, kUnreachable, ErrorKind::Transient},
        {"NetworkError when attempting to fetch resource.", account, kUnreachable, ErrorKind::Transient},
        {"net::ERR_CONNECTION_REFUSED", account, kUnreachable, ErrorKind::Transient},
        {"Connection reset by peer", account, kUnreachable, ErrorKind::Transient},
        {"Overloaded", account, kTransient, ErrorKind::Transient},
        {"The request timed out", account, kTransient, ErrorKind::Transient},
        {"Rate limit reached for requests", account, kTransient, ErrorKind::Transient},
        {"upstream answered 502", account, kTransient, ErrorKind::Transient},
        // Billing and credentials.
        {"Your credit balance is too low to access the API", ownKey, kBillingOwnKey, ErrorKind::Billing},
        {"Insufficient funds", account, kBillingAccount, ErrorKind::Billing},
        {"invalid x-api-key", ownKey, kKeyRejected, ErrorKind::Config},
        {"invalid x-api-key", account, kConfig, ErrorKind::Config},
        {"There's an issue with the selected model. It may not exist.", account, kConfig, ErrorKind::Config},
        {"model: claude-nine not found", ownKey, kKeyRejected, ErrorKind::Config},
        {"Unknown model requested", account, kConfig, ErrorKind::Config},
        // Technical text is never shown.
        {"Cannot read properties of undefined (reading 'x')", account, kGeneric, ErrorKind::Generic},
        {"ENOENT: no such file or directory", account, kGeneric, ErrorKind::Generic},
        {"Unexpected token } in JSON", account, kGeneric, ErrorKind::Generic},
        {"Bkz. https://example.com/docs/x", account, kGeneric, ErrorKind::Generic},
        {"Oops\n    at run (file.js:1:2)", account, kGeneric, ErrorKind::Generic},
        {"null", account, kGeneric, ErrorKind::Generic},
        {repeated("a ", 100) + "b", account, kGeneric, ErrorKind::Generic},
        // Short plain text is shown as it stands.
        {"Backend kurulumu zaman aşımına uğradı", account, "Backend kurulumu zaman aşımına uğradı", ErrorKind::Generic},
        {"  Ödeme sayfası açılamadı.  ", account, "Ödeme sayfası açılamadı.", ErrorKind::Generic},
        {"Bkz. https://example.com", account, "Bkz. https://example.com", ErrorKind::Generic},
        {repeated("ş", 200), account, repeated("ş", 200), ErrorKind::Generic},
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run reports each broken row; the input
    // is appended because the results alone do not identify the row.
    for (const Case& c : cases) {
        // The parentheses around the braced value are needed, since the preprocessor would
        // otherwise split the macro argument at the comma inside the braces.
        EXPECT_EQ(classifyError(c.error, "en", c.mode), (ClassifiedError{c.message, c.kind}))
            << "\"" << c.error << "\"";
    }
}

// Word edges and \w are ASCII, as in the JavaScript expressions the rules are
// written in: a non-ASCII letter is an edge, an underscore or digit is not.
TEST(ClassifyErrorTest, WordEdgesFollowJavaScript) {
    // In "Modelé" the word ends before the é, so "Model" stands alone and the rule applies, while
    // "remodel" has a letter right before it and stays plain text. Likewise "code 5030" contains
    // 503, but the digit after it prevents an edge, and in "ödeme_402" the underscore does the
    // same. "çtimeout" does match, because ç is not a word character here.
    const std::vector<Case> cases = {
        {"Modelé not found", AuthMode::Local, kConfig, ErrorKind::Config},
        {"şmodel bulunamadı: not found", AuthMode::Local, kConfig, ErrorKind::Config},
        {"remodel not found", AuthMode::Local, "remodel not found", ErrorKind::Generic},
        {"model list loaded. Page not found", AuthMode::Local, "model list loaded. Page not found", ErrorKind::Generic},
        {"rate_limit_error", AuthMode::Local, "rate_limit_error", ErrorKind::Generic},
        {"code 5030", AuthMode::Local, "code 5030", ErrorKind::Generic},
        {"ödeme_402", AuthMode::Local, "ödeme_402", ErrorKind::Generic},
        {"çtimeout", AuthMode::Local, kTransient, ErrorKind::Transient},
        {"Full stack product", AuthMode::Local, kGeneric, ErrorKind::Generic},
        {"stacked cards", AuthMode::Local, "stacked cards", ErrorKind::Generic},
        // "error:" must be followed by a word character to count as technical.
        {"Error: disk is full", AuthMode::Local, "Error: disk is full", ErrorKind::Generic},
        {"error:disk", AuthMode::Local, kGeneric, ErrorKind::Generic},
        {"exceptional case", AuthMode::Local, "exceptional case", ErrorKind::Generic},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyError(c.error, "en", c.mode), (ClassifiedError{c.message, c.kind}))
            << "\"" << c.error << "\"";
    }
}

// The limit is 200 characters, and 201 is already too long. A count in bytes would also refuse the
// 200 "ş" of the main table, which take 400.
TEST(ClassifyErrorTest, LongTextIsMeasuredInCharacters) {
    EXPECT_EQ(errorMessage(repeated("ş", 201), "en", AuthMode::Local), kGeneric);
    EXPECT_EQ(errorMessage(repeated("x", 200), "en", AuthMode::Local), repeated("x", 200));
    // The measure is taken after trimming.
    EXPECT_EQ(errorMessage("  " + repeated("x", 200) + "\n", "en", AuthMode::Local), repeated("x", 200));
}

TEST(ClassifyErrorTest, SpeaksTheInterfaceLanguage) {
    EXPECT_EQ(classifyError("backend_limit (409)", "tr", AuthMode::Local),
              (ClassifiedError{"Aynı anda kurabileceğin veritabanlı uygulama sınırına ulaştın. Yer açmak için artık "
                               "kullanmadığın bir uygulamayı sil (silince o uygulamanın bulut altyapısı da kaldırılır, "
                               "sınır boşalır). Yine de takılırsan bize yaz.",
                               ErrorKind::Generic}));
    // Language and mode are independent choices: Byok selects the own-key billing text, and "tr"
    // selects its Turkish wording.
    EXPECT_EQ(errorMessage("Payment required (402)", "tr", AuthMode::Byok),
              "Anthropic hesabındaki kredi bitmiş ya da yetersiz. Anthropic Console’dan kredi/ödeme ekleyip tekrar "
              "dene — bu Lumra bakiyesi değil; yapay zekâyı kendi anahtarınla çalıştırıyorsun.");
    EXPECT_EQ(errorMessage("Slow down (429)", "tr", AuthMode::Local), "Çok sık denendi. Biraz bekleyip tekrar dene.");
    // Any other language gets the default, Turkish.
    EXPECT_EQ(errorMessage("", "de", AuthMode::Local), "Bir sorun çıktı. Tekrar deneyebilirsin; sürerse bize yaz.");
}

// An exception, an Error, a JSON object with a "message" and a JSON string must all lead to the
// same text for the same code, so callers need not unpack the value first.
TEST(ClassifyErrorTest, ReadsEveryKindOfErrorValue) {
    const std::string noUrl = "Publishing didn’t complete. You can try again.";
    EXPECT_EQ(errorMessage(std::runtime_error("no-url"), "en", AuthMode::Local), noUrl);
    EXPECT_EQ(errorMessage(Error{"no-url"}, "en", AuthMode::Local), noUrl);
    EXPECT_EQ(errorMessage(nlohmann::json{{"message", "no-url"}}, "en", AuthMode::Local), noUrl);
    EXPECT_EQ(errorMessage(nlohmann::json("no-url"), "en", AuthMode::Local), noUrl);
    EXPECT_EQ(errorMessage(nlohmann::json(nullptr), "en", AuthMode::Local), kGeneric);
    // An object without a "message" counts as empty input, like null; its other fields are not
    // shown.
    EXPECT_EQ(errorMessage(nlohmann::json{{"code", 7}}, "en", AuthMode::Local), kGeneric);
    // A JSON number is read as its digits. On its own, 404 fits no rule, so it is shown as short
    // plain text, unlike "Not found (404)" in the main table, which gets the generic message.
    EXPECT_EQ(errorMessage(nlohmann::json(404), "en", AuthMode::Local), "404");
    // The byte 0xFF cannot occur in UTF-8, so it has to come out as the replacement character. The
    // space after it also ends the hexadecimal escape in the literal.
    EXPECT_EQ(errorMessage(std::string("Hata\xFF oldu"), "en", AuthMode::Local), "Hata\uFFFD oldu");
}

TEST(ClassifyErrorTest, LocalizedErrorReplacesOnlyRawText) {
    const LocalizedText fallback{"Ödemeler kurulamadı.", "Couldn’t set up payments."};
    // No rule recognises this text, so classifyError would show it as it stands; that is the one
    // case in which the fallback takes its place.
    EXPECT_EQ(localizedError("stripe said no", "en", AuthMode::Local, fallback), fallback.en);
    EXPECT_EQ(localizedError("stripe said no", "tr", AuthMode::Local, fallback), fallback.tr);
    EXPECT_EQ(localizedError("Failed to fetch", "en", AuthMode::Local, fallback), kUnreachable);
    // This is a plain string that happens to hold JSON, not a JSON value. It counts as technical,
    // so the generic message wins over the fallback, just as it does for empty text below.
    EXPECT_EQ(localizedError("{\"error\":1}", "en", AuthMode::Local, fallback), kGeneric);
    EXPECT_EQ(localizedError("", "en", AuthMode::Local, fallback), kGeneric);
    EXPECT_EQ(localizedError("stripe-key-invalid", "en", AuthMode::Local, fallback),
              "Your Stripe key wasn’t accepted — check it and enter it again.");
}

// The generic kind has no section of its own, so its anchor is empty rather than a lone "#".
// Nothing here notices a kind that is absent from the table, so a new one needs its own row.
TEST(ClassifyErrorTest, KindsNameTheirSupportSection) {
    const std::vector<std::tuple<ErrorKind, std::string_view, std::string_view>> kinds = {
        {ErrorKind::Generic, "generic", ""},
        {ErrorKind::Transient, "transient", "#connection"},
        {ErrorKind::Config, "config", "#account"},
        {ErrorKind::Billing, "billing", "#billing"},
    };
    for (const auto& [kind, name, anchor] : kinds) {
        EXPECT_EQ(errorKindName(kind), name);
        EXPECT_EQ(supportAnchor(kind), anchor);
    }
}

}  // namespace
}  // namespace lumra::app

/*
 * Turns a failure's text into one message in the interface language and a kind of help. The
 * trimmed text goes through a fixed series of tests, from exact service codes through HTTP
 * statuses to looser wording, and the first match decides. Text that matches nothing, is short and
 * does not look technical passes through as it stands and is marked raw. classifyError and
 * errorMessage return that raw text, while localizedError puts the caller's fallback in its place.
 */
#include "app/product/errors/classify_error.h"

#include <cstdint>
#include <stdexcept>

#include "app/product/errors/error_texts.h"
#include "common/js_regex.h"

namespace lumra::app {
namespace {

// Anything longer reads as a dump rather than a message.
constexpr std::size_t kLongestPlainText = 200;

// A source that does not compile is a programming error, so it throws; as patterns() compiles them
// all on first use, it would show at the first classification.
JsRegex pattern(std::string_view source) {
    Result<JsRegex> regex = JsRegex::compile(source, "i");
    if (!regex) throw std::logic_error(regex.error());
    return std::move(regex).value();
}

// The tests of the classification, in the order they are tried. They are
// written as JavaScript expressions and keep that meaning: word edges and \w
// are ASCII, case is ignored.
struct Patterns {
    // Matches the space before the bracket too, so cutting at its start leaves the bare code.
    JsRegex trailingStatus = pattern(R"re(\s*\(\d{3}\)\s*$)re");
    JsRegex ownKeyRequired = pattern(R"re(byok_required|lumra-managed ai is disabled)re");
    JsRegex spendingCap =
        pattern(R"re(\b(spend_cap_exceeded|spend.?cap|cap.?exceeded|daily.?(?:spend.?)?(?:limit|cap))\b)re");
    // Finds the three digits in "deploy-failed-502" as well as in "(502)".
    JsRegex status = pattern(R"re((?:deploy-failed-|\()\s*(\d{3})\)?)re");
    // No word edge closes this group, so "err_" also matches as the beginning of a longer name.
    JsRegex unreachable =
        pattern(R"re(\b(load failed|failed to fetch|networkerror|network error|network request failed|)re"
                R"re(the network connection was lost|could not connect|connection (?:refused|reset|lost)|err_))re");
    JsRegex transient = pattern(
        R"re(\b(overloaded|rate.?limit|too many requests|temporarily unavailable|service unavailable|timeout|)re"
        R"re(timed out|ETIMEDOUT|ECONNRESET|ECONNREFUSED|529|503|502|504)\b)re");
    JsRegex billing =
        pattern(R"re(\b(insufficient|quota exceeded|credit balance|out of credit|payment required|402)\b)re");
    // "model" and the complaint may stand in either order, at most 24 characters apart and with no
    // full stop between, as in "model abc does not exist".
    JsRegex credentials =
        pattern(R"re(\bissue with the selected model\b|)re"
                R"re(\b(unauthorized|authentication|api.?key|permission denied|forbidden|401|403)\b|)re"
                R"re((?:(?:not.?found|invalid|unknown|unsupported|does ?n.?t exist)[^.]{0,24}\bmodel\b)|)re"
                R"re((?:\bmodel\b[^.]{0,24}(?:not.?found|invalid|unknown|unsupported|does ?n.?t exist)))re");
    JsRegex technical = pattern(
        R"re(\b(error:|exception|traceback|undefined is not|cannot read|ENOENT|EACCES|ECONN|ETIMEDOUT|npm err|)re"
        R"re(node:|stack|\bat\s+\/|TypeError|SyntaxError|JSON\.parse|\bnull\b)\b|)re"
        R"re([{}[\]]|\n\s+at\s|https?:\/\/\S+\/\S+)re");
};

const Patterns& patterns() {
    // Compiled once, on the first call; the language makes that initialisation safe across
    // threads.
    static const Patterns compiled;
    return compiled;
}

// JavaScript's white space and line terminators, which String.prototype.trim removes.
bool isJsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isContinuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

// The code point of the well-formed UTF-8 sequence text[at, at + length).
char32_t codePoint(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    // The mask strips the length bits of the lead byte. For C2 A0, length 2 gives the mask 1F, so
    // C2 leaves 02, and 02 shifted by 6 with 20 added gives A0, the no-break space.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[at + k]) & 0x3F);
    return c;
}

std::string_view trimmed(std::string_view text) {
    for (;;) {
        std::size_t length = 1;
        while (length < text.size() && isContinuation(text[length])) ++length;
        // The empty test must come first: `length` is 1 even for an empty text, and codePoint
        // would read past its end.
        if (text.empty() || !isJsSpace(codePoint(text, 0, length))) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        // Steps back from the last byte to the lead byte, so that a whole character is judged and
        // removed.
        std::size_t start = text.size() - 1;
        while (start > 0 && isContinuation(text[start])) --start;
        if (!isJsSpace(codePoint(text, start, text.size() - start))) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

// Counts code points, not bytes, so Turkish letters do not use up the length limit twice as fast:
// "ağ" is three bytes but counts as two.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += isContinuation(byte) ? 0 : 1;
    return count;
}

struct Classification {
    ClassifiedError error;
    // Set only by the last return of classify; localizedError relies on it.
    bool rawText = false;  // the message is the failure's own text
};

Classification classify(const ErrorValue& error, std::string_view language, AuthMode mode) {
    const ErrorTexts& texts = errorTexts(language);
    const Patterns& re = patterns();
    const auto fixed = [&](std::string_view name, ErrorKind kind) {
        return Classification{{texts.message(name), kind}};
    };
    const auto billing = [&] {
        return fixed(mode == AuthMode::Byok ? "billingOwnKey" : "billingAccount", ErrorKind::Billing);
    };
    const auto codeMessage = [&](std::string_view code) -> const std::string* {
        const auto found = texts.codes.find(code);
        return found == texts.codes.end() ? nullptr : &found->second;
    };

    const std::string_view text = trimmed(error.text());
    if (text.empty()) return fixed("generic", ErrorKind::Generic);
    if (const std::string* message = codeMessage(text)) return {{*message, ErrorKind::Generic}};
    // A service code followed by its HTTP status, as in "backend_limit (409)".
    if (const auto status = re.trailingStatus.exec(text)) {
        // For "backend_limit (409)" the match begins at 13, which leaves "backend_limit". An
        // unknown code falls through, and its status is judged further down.
        if (const std::string* message = codeMessage(text.substr(0, status->begin))) {
            return {{*message, ErrorKind::Generic}};
        }
    }
    if (re.ownKeyRequired.test(text)) return fixed("ownKeyRequired", ErrorKind::Config);
    // Tried before the status, so a spending cap reported with "(429)" is not taken for a passing
    // overload.
    if (re.spendingCap.test(text)) return fixed("spendingCap", ErrorKind::Billing);
    if (const auto found = re.status.exec(text)) {
        // The group is exactly three digits whenever the pattern matches, so the conversion cannot
        // fail.
        const int status = std::stoi(found->groups[1].value());
        if (status == 401) return fixed("status401", ErrorKind::Config);
        if (status == 402) return billing();
        if (status == 403) return fixed("status403", ErrorKind::Billing);
        if (status == 409) return fixed("status409", ErrorKind::Generic);
        // Every language's codes must contain "too-large", because the pointer is used without a
        // test.
        if (status == 413) return {{*codeMessage("too-large"), ErrorKind::Generic}};
        if (status == 429) return fixed("status429", ErrorKind::Transient);
        if (status == 408 || status == 504 || status >= 500) return fixed("transient", ErrorKind::Transient);
        // A status found in the text settles the matter: 404 ends here, and the wording tests
        // below are not tried.
        return fixed("generic", ErrorKind::Generic);
    }
    if (re.unreachable.test(text)) return fixed("unreachable", ErrorKind::Transient);
    // Comes before billing, so "rate limit, payment required" counts as transient.
    if (re.transient.test(text)) return fixed("transient", ErrorKind::Transient);
    if (re.billing.test(text)) return billing();
    if (re.credentials.test(text)) {
        return fixed(mode == AuthMode::Byok ? "keyRejected" : "config", ErrorKind::Config);
    }
    // Exactly 200 characters still pass; 201 do not.
    if (characterCount(text) > kLongestPlainText || re.technical.test(text)) {
        return fixed("generic", ErrorKind::Generic);
    }
    return {{std::string(text), ErrorKind::Generic}, true};
}

}  // namespace

ClassifiedError classifyError(const ErrorValue& error, std::string_view language, AuthMode mode) {
    return classify(error, language, mode).error;
}

std::string errorMessage(const ErrorValue& error, std::string_view language, AuthMode mode) {
    return classifyError(error, language, mode).message;
}

std::string localizedError(const ErrorValue& error, std::string_view language, AuthMode mode,
                           const LocalizedText& fallback) {
    Classification classification = classify(error, language, mode);
    if (!classification.rawText) return std::move(classification.error.message);
    // Any language other than "en" gets the Turkish text.
    return language == "en" ? fallback.en : fallback.tr;
}

}  // namespace lumra::app

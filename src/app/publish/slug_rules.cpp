/*
 * Makes, checks and filters the address names of published products. A suggestion is drawn from
 * the page title of the built index.html, or else from the idea: the text is reduced to lowercase
 * ASCII letters, digits and single dashes, then held to the same rules as any other name. Typed
 * input is only filtered, so it still has to pass isValidSlug.
 */
#include "app/publish/slug_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "app/workspace/unicode_text.h"
#include "common/ascii_case.h"

namespace lumra::app {

namespace {

constexpr std::size_t kMinSlugLength = 3;
constexpr std::size_t kMaxSlugLength = 63;
// Limits suggestions only; a typed name may use the full kMaxSlugLength.
constexpr std::size_t kMaxSuggestedLength = 40;

// Names the service keeps for its own hosts and pages.
constexpr std::array<std::string_view, 61> kReservedSlugs{
    "www",      "api",      "app",       "admin",    "mail",     "email",   "ftp",      "ns",
    "ns1",      "ns2",      "dns",       "mx",       "cdn",      "static",  "assets",   "img",
    "images",   "media",    "files",     "download", "downloads", "blog",   "docs",     "doc",
    "help",     "support",  "status",    "about",    "contact",  "legal",   "privacy",  "terms",
    "login",    "signin",   "signup",    "register", "account",  "accounts", "auth",    "oauth",
    "sso",      "dashboard", "lumra",    "preview",  "previews", "test",    "testing",  "staging",
    "stage",    "dev",      "demo",      "beta",     "alpha",    "stripe",  "webhook",  "webhooks",
    "billing",  "pay",      "payment",   "payments", "checkout",
};

// Capitals are refused, so callers that accept them must lowercase the text first.
bool isSlugLetterOrDigit(char32_t point) { return (point >= U'a' && point <= U'z') || (point >= U'0' && point <= U'9'); }

std::string_view withoutDashes(std::string_view text, bool atStart) {
    if (atStart) {
        while (!text.empty() && text.front() == '-') text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '-') text.remove_suffix(1);
    return text;
}

// The value of `c` as a digit of `base` (10 or 16), or -1.
int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The few named references a page title plausibly carries, and every numeric
// one: the title is what the browser shows, not its markup.
std::string decodedReferences(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, char32_t>, 10> kNamed{{
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U'\u00A0'},
        {"mdash", U'\u2014'}, {"ndash", U'\u2013'}, {"middot", U'\u00B7'}, {"vert", U'|'},
    }};
    const std::u32string points = codePoints(text);
    std::u32string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] != U'&') {
            out += points[i];
            continue;
        }
        const std::size_t end = points.find(U';', i + 1);
        // At most 11 characters may stand between "&" and ";". This keeps a plain "&" in a title
        // from being paired with a semicolon far behind it.
        if (end == std::u32string::npos || end - i > 12) {
            out += points[i];
            continue;
        }
        const std::string name = utf8Of(std::u32string_view(points).substr(i + 1, end - i - 1));
        std::optional<char32_t> decoded;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            char32_t value = 0;
            bool valid = !digits.empty();
            for (char c : digits) {
                const int digit = digitValue(c, hex ? 16 : 10);
                // `value` is tested before it is multiplied, so it is at most 0x10FFFF then and
                // the result fits in 32 bits however many digits follow. The last digit's result
                // is checked after the loop.
                if (digit < 0 || value > 0x10FFFF) {
                    valid = false;
                    break;
                }
                value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            }
            if (valid && value > 0 && value <= 0x10FFFF) decoded = value;
        } else {
            for (const auto& [entity, point] : kNamed)
                if (entity == name) decoded = point;
        }
        // Only the "&" is copied and the scan goes on right behind it, so in "&foo &amp;" the
        // second reference is still decoded.
        if (!decoded) {
            out += points[i];
            continue;
        }
        out += *decoded;
        // Continues after the ";" and never decodes its own output: "&amp;lt;" becomes "&lt;", not
        // "<".
        i = end;
    }
    return utf8Of(out);
}

// The text of the first <title> element, or none.
std::optional<std::string> titleText(std::string_view html) {
    // Positions found in this copy are used to cut `html`, so the lowering must keep every byte in
    // its place.
    const std::string lower = asciiLower(html);
    std::size_t open = 0;
    while ((open = lower.find("<title", open)) != std::string::npos) {
        const std::size_t after = open + 6;
        // The tag name has to end here; otherwise a longer name such as "<titlebar" would be taken
        // for the title.
        if (after < lower.size() && (lower[after] == '>' || lower[after] == ' ' || lower[after] == '\t' ||
                                     lower[after] == '\n' || lower[after] == '\r' || lower[after] == '/'))
            break;
        open = after;
    }
    if (open == std::string::npos) return std::nullopt;
    const std::size_t start = lower.find('>', open);
    if (start == std::string::npos) return std::nullopt;
    const std::size_t close = lower.find("</title", start + 1);
    if (close == std::string::npos) return std::nullopt;
    return decodedReferences(html.substr(start + 1, close - start - 1));
}

// The product's name part of a title such as "Randevu Al — Kuaför".
std::string titleName(std::string_view title) {
    static constexpr std::array<std::string_view, 5> kSeparators{"\u2014", "\u2013", "|", ":", "\u00B7"};
    std::size_t cut = title.size();
    // Cuts at the earliest separator of any kind. A separator that is not found gives npos, which
    // min discards in favour of the full length.
    for (const auto separator : kSeparators) cut = std::min(cut, title.find(separator));
    std::string name = trimmed(title.substr(0, cut));
    // A title that starts with a separator, such as ": Shop", has no name part and is used whole.
    return name.empty() ? std::string(title) : name;
}

// The name made from `text`, or "" when it is "app" or not a valid slug.
std::string suggestionFrom(std::string_view text) {
    std::string slug = slugFromText(text);
    // "app" is what slugFromText returns when nothing usable is left, so it says nothing about the
    // product. The empty result lets suggestSlug try its next source.
    return slug != "app" && isValidSlug(slug) ? slug : std::string();
}

}  // namespace

bool isValidSlug(std::string_view slug) {
    // Also rules out the empty name, on which front() and back() below would be undefined.
    if (slug.size() < kMinSlugLength || slug.size() > kMaxSlugLength) return false;
    if (!isSlugLetterOrDigit(static_cast<unsigned char>(slug.front())) ||
        !isSlugLetterOrDigit(static_cast<unsigned char>(slug.back())))
        return false;
    if (!std::all_of(slug.begin(), slug.end(),
                     [](char c) { return c == '-' || isSlugLetterOrDigit(static_cast<unsigned char>(c)); }))
        return false;
    if (slug.find("--") != std::string_view::npos) return false;
    // Only the whole name is compared: "api" is refused, "my-api" is not.
    return std::find(kReservedSlugs.begin(), kReservedSlugs.end(), slug) == kReservedSlugs.end();
}

// Every run of other characters becomes one dash, and dashes at the ends are dropped: "Café
// Déjà!" gives "cafe-deja". The result can still be too short or reserved.
std::string slugFromText(std::string_view text) {
    std::string name;
    bool inRun = false;
    for (char32_t point : codePoints(lowerCased(decomposedCompat(text)))) {
        // Combining marks split off by the decomposition are skipped without touching `inRun`;
        // otherwise "é" would turn into "e-".
        if (point >= U'\u0300' && point <= U'\u036F') continue;
        if (isSlugLetterOrDigit(point)) {
            name += static_cast<char>(point);
            inRun = false;
        } else if (!inRun) {
            name += '-';
            inRun = true;
        }
    }
    std::string_view kept = withoutDashes(name, true);
    // The cut may fall right after a dash, so the end is trimmed again. `name` is pure ASCII, so
    // cutting by bytes cannot split a character.
    kept = withoutDashes(kept.substr(0, kMaxSuggestedLength), false);
    return kept.empty() ? std::string("app") : std::string(kept);
}

// Falls back to the idea when there is no title or its name is unusable, and returns "" when the
// idea yields nothing either.
std::string suggestSlug(std::string_view distIndexHtml, std::string_view idea) {
    if (const auto title = titleText(distIndexHtml)) {
        std::string fromTitle = suggestionFrom(titleName(*title));
        if (!fromTitle.empty()) return fromTitle;
    }
    return suggestionFrom(idea);
}

// Drops what is not allowed instead of replacing it: "My Shop" becomes "myshop". Dashes at the end
// stay, since the user may still be typing "my-shop".
std::string filterSlugInput(std::string_view typed) {
    std::string kept;
    for (char32_t point : codePoints(lowerCased(typed))) {
        if (kept.size() == kMaxSlugLength) break;
        if (point == U'-' || isSlugLetterOrDigit(point)) kept += static_cast<char>(point);
    }
    return kept;
}

}  // namespace lumra::app

/*
 * Translates technical flow and table names into Turkish or English labels, and merges error
 * groups whose labels coincide. problemFlows asks friendlyName for each group's label, which tries
 * the table through knownName and otherwise tidies the raw name. Merging compares labels, not raw
 * names, so the language can affect which groups end up together.
 */
#include "app/product/health/flow_names.h"

#include <algorithm>
#include <array>
#include <limits>

#include "app/workspace/unicode_text.h"

namespace lumra::app {
namespace {

struct KnownName {
    std::string_view name;  // folded as the lookup folds
    std::string_view turkish;
    std::string_view english;
};

// A name has to be written here in its folded form, because knownName folds the input and then
// compares exactly. Entries may share a label: "checkout" and "odeme" are one line in Turkish but
// two in English.
constexpr std::array<KnownName, 14> kKnownNames{{
    {"app_events", "Kullanım kayıtları", "Usage records"},
    {"app_error_logs", "Hata kayıtları", "Error records"},
    {"app_admins", "Yöneticiler", "Admins"},
    {"admin_emails", "Yönetici e-postaları", "Admin emails"},
    {"profiles", "Kullanıcı profilleri", "User profiles"},
    {"kullanici", "Kullanıcılar", "Users"},
    {"kullanicilar", "Kullanıcılar", "Users"},
    {"users", "Kullanıcılar", "Users"},
    {"giris", "Giriş", "Sign-in"},
    {"login", "Giriş", "Sign-in"},
    {"signup", "Kayıt", "Sign-up"},
    {"kayit", "Kayıt", "Sign-up"},
    {"checkout", "Ödeme", "Checkout"},
    {"odeme", "Ödeme", "Payment"},
}};

bool isEnglish(std::string_view language) { return language.starts_with("en"); }

// Runs of "_" and "-" as one space, white space collapsed and trimmed.
std::string readable(std::string_view name) {
    std::string spaced(name);
    // Both characters are ASCII, so replacing bytes cannot damage a multi-byte UTF-8 letter.
    std::ranges::replace_if(spaced, [](char c) { return c == '_' || c == '-'; }, ' ');
    return collapsedWhiteSpace(spaced);
}

}  // namespace

std::optional<std::string> knownName(std::string_view name, std::string_view language) {
    const std::string folded = foldedForMatching(name);
    const auto found = std::ranges::find(kKnownNames, std::string_view(folded), &KnownName::name);
    if (found == kKnownNames.end()) return std::nullopt;
    return std::string(isEnglish(language) ? found->english : found->turkish);
}

// For example, "order_items" is not in the table and becomes "Order items".
std::string friendlyName(std::string_view name, std::string_view language) {
    if (auto known = knownName(name, language)) return *std::move(known);
    return firstUpperCased(readable(name), isEnglish(language) ? "en" : "tr");
}

std::vector<ProblemFlow> problemFlows(const std::vector<ErrorGroup>& groups, std::string_view language) {
    std::vector<ProblemFlow> flows;
    for (const auto& group : groups) {
        std::string label = friendlyName(group.flow, language);
        // In English, "login" with 3 errors and "giris" with 2 both read "Sign-in" and give one
        // line with 5.
        auto line = std::ranges::find(flows, label, &ProblemFlow::label);
        if (line == flows.end()) {
            flows.push_back({std::move(label), group.count, group.lastAtMs});
            continue;
        }
        // Counts come from the network: a sum past the largest count stays there.
        line->count = group.count > std::numeric_limits<long long>::max() - line->count
                          ? std::numeric_limits<long long>::max()
                          : line->count + group.count;
        // A group without a time leaves the line's time as it is.
        if (group.lastAtMs && (!line->lastAtMs || *group.lastAtMs > *line->lastAtMs)) line->lastAtMs = group.lastAtMs;
    }
    return flows;
}

}  // namespace lumra::app

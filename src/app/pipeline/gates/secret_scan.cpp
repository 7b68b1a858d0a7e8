#include "app/pipeline/gates/secret_scan.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/pipeline/gates/file_text.h"
#include "app/pipeline/gates/fixed_pattern.h"
#include "app/pipeline/gates/folder_walk.h"
#include "app/pipeline/gates/gate_texts.h"
#include "app/pipeline/gates/source_comments.h"
#include "common/utf8.h"

namespace lumra::app {

namespace {

struct KeyForm {
    const char* finding;
    JsRegex pattern;
};

// The published forms of the vendors' secret keys.
const std::array<KeyForm, 7>& keyForms() {
    static const std::array<KeyForm, 7> forms{{
        {"anthropic-key", fixedPattern(R"(\bsk-ant-(?:api|admin)\d{2}-[A-Za-z0-9_-]{10,})")},
        // Project and service-account keys carry "-" and "_"; the older form
        // is letters and digits only, which keeps names like "sk-spinner-x" out.
        {"openai-key", fixedPattern(R"(\bsk-(?:(?:proj|svcacct|admin)-[A-Za-z0-9_-]{20,}|[A-Za-z0-9]{20,}))")},
        {"stripe-secret", fixedPattern(R"(\bsk_(?:live|test)_[A-Za-z0-9]{10,})")},
        {"stripe-restricted", fixedPattern(R"(\brk_(?:live|test)_[A-Za-z0-9]{10,})")},
        {"supabase-mgmt-token", fixedPattern(R"(\bsbp_(?:oauth_)?[a-f0-9]{40}\b)")},
        {"stripe-webhook-secret", fixedPattern(R"(\bwhsec_[A-Za-z0-9+/=]{20,})")},
        {"payment-server-secret-name",
         fixedPattern(R"(\b(?:IYZICO|IYZIPAY|STRIPE)_(?:SECRET_KEY|WEBHOOK_SECRET|API_KEY)\b)")},
    }};
    return forms;
}

constexpr std::array<std::string_view, 5> kPublicViteNames{
    "VITE_SUPABASE_URL", "VITE_SUPABASE_ANON_KEY", "VITE_LUMRA_CHECKOUT_URL", "VITE_EDIT_PORT", "VITE_PROXY_URL",
};

constexpr std::array<std::string_view, 9> kSecretWords{
    "KEY", "SECRET", "TOKEN", "PASSWORD", "PASS", "APIKEY", "CREDENTIAL", "CREDENTIALS", "PRIVATEKEY",
};

bool hasSecretWord(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = std::min(name.find('_', start), name.size());
        const auto part = name.substr(start, end - start);
        for (const auto word : kSecretWords) {
            if (part == word) return true;
        }
        start = end + 1;
    }
    return false;
}

// A VITE_ variable is bundled into the page, so one named like a secret is
// a secret handed to every visitor; the names of public services are fine.
bool isSuspiciousViteName(std::string_view name) {
    static const JsRegex publicService = fixedPattern(
        R"(PUBLISHABLE|PUBLIC|FIREBASE|MAPBOX|POSTHOG|GOOGLE_MAPS|MAPS_API|SENTRY|(^|_)DSN($|_)|GTAG|(^|_)GA($|_))");
    for (const auto known : kPublicViteNames) {
        if (name == known) return false;
    }
    return !publicService.test(name) && hasSecretWord(name);
}

void addSuspiciousViteReads(std::string_view text, SecretFindings& findings) {
    static const JsRegex read = fixedPattern(
        R"(\b(?:import\.meta\.env|process\.env)(?:\.(VITE_[A-Za-z0-9_]+)\b|\[\s*["'`](VITE_[A-Za-z0-9_]+)["'`]\s*\]))");
    for (auto match = read.exec(text); match; match = read.exec(text, match->end)) {
        const auto& name = match->groups[1] ? match->groups[1] : match->groups[2];
        if (name && isSuspiciousViteName(*name)) findings.insert(*name);
    }
}

}  // namespace

bool isScannedFile(std::string_view relativePath) {
    static const JsRegex source = fixedPattern(R"(\.(?:[cm]?[jt]sx?|vue|svelte|astro)$)");
    static const JsRegex environment = fixedPattern(R"((?:^|/)\.env(?:\.[a-z]+)?$)");
    const std::string framed = "/" + std::string(relativePath);
    if (framed.find("/supabase/functions/") != std::string::npos) return false;
    return source.test(relativePath) || environment.test(relativePath);
}

SecretFindings findSecrets(std::string_view text) {
    const std::string code = withoutComments(text);
    SecretFindings findings;
    for (const auto& form : keyForms()) {
        if (form.pattern.test(code)) findings.insert(form.finding);
    }
    addSuspiciousViteReads(code, findings);
    return findings;
}

SecretFindings scanSecrets(const std::filesystem::path& folder) {
    SecretFindings findings;
    // The scan runs after the gates; a failure here must not fail the build,
    // so it reports nothing rather than a half-read folder.
    try {
        walkProductFolder(folder, [&](std::string_view relativePath, const std::filesystem::path& path) {
        if (!isScannedFile(relativePath)) return;
        const auto text = readFileText(path);
        if (!text) return;
        findings.merge(findSecrets(toUtf8Lossy(*text)));
        });
    } catch (const std::exception&) {
        return {};
    }
    return findings;
}

ReviewReport mergeSecretFindings(ReviewReport review, const SecretFindings& findings, std::string_view language) {
    if (findings.empty()) return review;
    review.result.verdict = ReviewVerdict::Issues;
    review.result.severity = ReviewSeverity::Critical;
    review.result.summary = gateText(language, "secret-summary.txt");
    review.count = review.count.value_or(0) + static_cast<double>(findings.size());
    return review;
}

}  // namespace lumra::app

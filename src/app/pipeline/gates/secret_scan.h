#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "app/pipeline/gates/review_verdict.h"

namespace lumra::app {

// Distinct findings, each a short code ("anthropic-key", "stripe-secret",
// "payment-server-secret-name", ...) or the name of a VITE_ variable that
// looks like a secret. Ordered, so the same folder always reads the same.
using SecretFindings = std::set<std::string, std::less<>>;

// The findings of one file's text, which counts as client code: the keys the
// browser would receive and the server-only names it must never mention.
SecretFindings findSecrets(std::string_view text);

// Whether the scan reads a file: code a bundler may ship (JavaScript,
// TypeScript, Vue, Svelte, Astro) and environment files (".env",
// ".env.production"), but nothing under a "supabase/functions/" folder,
// which runs on the server and may hold its own secrets.
bool isScannedFile(std::string_view relativePath);

// The findings of the product folder's client code. Unreadable files are
// skipped.
SecretFindings scanSecrets(const std::filesystem::path& folder);

// The review result with the secret findings laid over it: with any finding
// the verdict is "issues", the severity "critical", the count grows by the
// number of findings and the summary tells the founder, in `language`, that
// a key must move to the server side.
ReviewReport mergeSecretFindings(ReviewReport review, const SecretFindings& findings, std::string_view language);

}  // namespace lumra::app

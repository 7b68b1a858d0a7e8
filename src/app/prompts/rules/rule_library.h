#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// The fixed rule sections that the build and change prompts carry. Each one
// is an instruction block for the coding agent; the prompt assembly decides
// which of them a prompt includes and in which order.
enum class RuleSection {
    PremiumUi,              // always (build)
    PlaceholderImages,      // always (build)
    ArchetypeBaseline,      // archetype other than "other" (build)
    MobilePwa,              // pwa (build)
    Backend,                // backend (build); carries file upload, payments
                            // and error logging according to the context
    TurnBasedMultiplayer,   // multiplayer (build); ends with the client identity rules
    AdminPanel,             // admin (build)
    AdminPanelPreserve,     // change of a product with an admin panel
    AdminPanelConditional,  // change of a product with a backend but no admin panel
    GuestSessionGate,       // build and change
    EmailConfirmation,      // build and change
    TestsBuild,
    TestsChange,
    Execution,              // build and change
    Internationalization,   // build and change
    Architecture,           // build and change
    AppSecurity,            // build and change
    DataAccessSecurity,     // build with a backend; change always
    LoadResilience,         // build with a backend; change always
    ClearErrors,            // build and change
    SeoMetadata,            // build
    LegalPrivacy,           // build
    Performance,            // build
    ProductAnalytics,       // build
    ReadmeGit,              // build
    ProductMemoryBuild,
    ProductMemoryChange,
    BackendSchemaChange,    // change of a product with a backend
    AddingBackend,          // change of a product without a backend
    MultiplayerAuthority,   // change of a multiplayer product; ends with the client identity rules
};

// Every section, in declaration order (for tests and tables).
const std::vector<RuleSection>& allRuleSections();

// What the sections that depend on the product need to know.
struct RuleContext {
    // One of "saas", "marketplace", "booking", "social", "content", "game",
    // "landing", "other"; anything else counts as "other".
    std::string archetype = "other";
    // The specification's main data types, in order.
    std::vector<std::string> entities;
    bool storage = false;   // users upload files: the backend section adds the upload rules
    bool payments = false;  // paid features: the backend section adds the payment rules
    // The address the founder named for the admin panel. It is trimmed,
    // lower-cased and checked again here; only a valid address is seeded.
    std::string adminEmail;
};

// The full text of `section` in `language` ("tr" or "en"; anything else is
// Turkish, the default language): an empty line, the heading line
// "=== TITLE ===", then the rules, with the context filled in. The text starts
// with its line break and has none at the end, so a prompt joins its parts
// with one "\n". The archetype baseline of an "other" (or unknown) archetype
// is empty: that archetype has no structure to prescribe.
std::string ruleSection(RuleSection section, std::string_view language, const RuleContext& context);

// The title inside the section's heading line ("PREMIUM UI BASELINE (always)"),
// so that callers and tests can check which sections a prompt holds, and in
// which order, by their headings.
std::string_view ruleHeading(RuleSection section, std::string_view language);

}  // namespace lumra::app

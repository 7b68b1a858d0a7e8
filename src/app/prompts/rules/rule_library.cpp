/*
 * Turns a rule section into finished prompt text for one language and one product. ruleSection
 * finds the text's stem in kSectionFiles, loads the text and fills its placeholders from the
 * RuleContext, sometimes with further rule texts. allRuleSections and ruleHeading use the same
 * table, so a section must have a row there to be listed, titled or rendered. A section without a
 * row, or a text without a proper heading, ends in a logic_error.
 */
#include "app/prompts/rules/rule_library.h"

#include <array>
#include <stdexcept>

#include "app/prompts/rules/admin_seed.h"
#include "app/prompts/rules/rule_text.h"

namespace lumra::app {
namespace {

struct SectionFile {
    RuleSection section;
    std::string_view stem;
};

// The row order is the order allRuleSections answers, and ruleHeading keeps its titles at the same
// indexes. Nothing checks at compile time that every RuleSection has a row; a missing one shows
// only when that section is asked for.
constexpr std::array kSectionFiles{
    SectionFile{RuleSection::PremiumUi, "premium-ui"},
    SectionFile{RuleSection::PlaceholderImages, "placeholder-images"},
    SectionFile{RuleSection::ArchetypeBaseline, "archetype-baseline"},
    SectionFile{RuleSection::MobilePwa, "mobile-pwa"},
    SectionFile{RuleSection::Backend, "backend"},
    SectionFile{RuleSection::TurnBasedMultiplayer, "multiplayer"},
    SectionFile{RuleSection::AdminPanel, "admin-panel"},
    SectionFile{RuleSection::AdminPanelPreserve, "admin-panel-preserve"},
    SectionFile{RuleSection::AdminPanelConditional, "admin-panel-conditional"},
    SectionFile{RuleSection::GuestSessionGate, "guest-session-gate"},
    SectionFile{RuleSection::EmailConfirmation, "email-confirmation"},
    SectionFile{RuleSection::TestsBuild, "tests-build"},
    SectionFile{RuleSection::TestsChange, "tests-change"},
    SectionFile{RuleSection::Execution, "execution"},
    SectionFile{RuleSection::Internationalization, "internationalization"},
    SectionFile{RuleSection::Architecture, "architecture"},
    SectionFile{RuleSection::AppSecurity, "app-security"},
    SectionFile{RuleSection::DataAccessSecurity, "data-access-security"},
    SectionFile{RuleSection::LoadResilience, "load-resilience"},
    SectionFile{RuleSection::ClearErrors, "clear-errors"},
    SectionFile{RuleSection::SeoMetadata, "seo-metadata"},
    SectionFile{RuleSection::LegalPrivacy, "legal-privacy"},
    SectionFile{RuleSection::Performance, "performance"},
    SectionFile{RuleSection::ProductAnalytics, "product-analytics"},
    SectionFile{RuleSection::ReadmeGit, "readme-git"},
    SectionFile{RuleSection::ProductMemoryBuild, "product-memory-build"},
    SectionFile{RuleSection::ProductMemoryChange, "product-memory-change"},
    SectionFile{RuleSection::BackendSchemaChange, "backend-schema-change"},
    SectionFile{RuleSection::AddingBackend, "adding-backend"},
    SectionFile{RuleSection::MultiplayerAuthority, "multiplayer-authority"},
};

std::string_view stemOf(RuleSection section) {
    for (const SectionFile& file : kSectionFiles) {
        if (file.section == section) return file.stem;
    }
    throw std::logic_error("rule section without a text");
}

// The structure line of an archetype: the line "<archetype>: <structure>" of
// the language's structure list, or empty for an archetype without one.
std::string archetypeStructure(std::string_view language, std::string_view archetype) {
    // Without this test the prefix would be just ": " and could match a line that names no
    // archetype.
    if (archetype.empty()) return {};
    const std::string list = ruleText(language, "archetype-structures");
    // The colon and blank belong to the prefix so that only the whole name matches: "game" does
    // not find a line that starts with "games: ". For "saas" the line "saas: X" gives "X".
    const std::string prefix = std::string(archetype) + ": ";
    std::string_view rest(list);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // On the last line `end` may be npos; substr then takes all that is left, and `rest`
        // becomes empty to end the loop.
        const std::string_view line = rest.substr(0, end);
        if (line.starts_with(prefix)) return std::string(line.substr(prefix.size()));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return {};
}

// Entity names come from the agent's own specification; folding line breaks
// keeps one of them from opening a heading of its own inside the section.
std::string joinedEntities(const std::vector<std::string>& entities) {
    std::string joined;
    for (const std::string& entity : entities) {
        if (!joined.empty()) joined += ", ";
        for (const char c : entity) joined += c == '\n' || c == '\r' ? ' ' : c;
    }
    return joined;
}

std::string entitiesOr(const std::vector<std::string>& entities, std::string_view language, std::string_view stem) {
    const std::string joined = joinedEntities(entities);
    // The test is on the joined text, so a list holding only empty names gets the fallback text
    // just like an empty list.
    return joined.empty() ? ruleText(language, stem) : joined;
}

// Fills the placeholders of the sections that have some; a section without a case keeps its text
// as loaded. The archetype baseline is not handled here because ruleSection fills it earlier and
// may drop it altogether.
void fillSection(std::string& text, RuleSection section, std::string_view language, const RuleContext& context) {
    switch (section) {
        case RuleSection::Backend:
            // A product without storage or payments still has the placeholder filled, with an
            // empty text, so that the mark itself does not stay in the prompt.
            fillPlaceholder(text, "fileUpload", context.storage ? ruleText(language, "file-upload") : "");
            fillPlaceholder(text, "payments", context.payments ? ruleText(language, "payments") : "");
            fillPlaceholder(text, "errorLogging", ruleText(language, "error-logging"));
            // Entity names come from the specification: filled last, so a name
            // that looks like a placeholder is never expanded.
            fillPlaceholder(text, "dataTypes", entitiesOr(context.entities, language, "backend-no-entities"));
            break;
        case RuleSection::TurnBasedMultiplayer:
        case RuleSection::MultiplayerAuthority:
            // Both multiplayer sections take the identity rule from one shared text, so a change
            // to it reaches the build and the change prompt alike.
            fillPlaceholder(text, "clientIdentity", ruleText(language, "client-identity"));
            break;
        case RuleSection::AdminPanel: {
            const auto seed = adminSeedStatement(context.adminEmail);
            // The choice follows the statement, not the raw address: a malformed address gives no
            // statement and so leads to the same text as no address at all.
            std::string seedRule = ruleText(language, seed ? "admin-seed" : "admin-no-seed");
            // The statement goes into the seed rule before that rule goes into the section. Only
            // the "admin-seed" text gets this value.
            if (seed) fillPlaceholder(seedRule, "statement", *seed);
            fillPlaceholder(text, "adminSeed", seedRule);
            // Filled after the seed rule, since these names too come from the specification.
            fillPlaceholder(text, "managedData", entitiesOr(context.entities, language, "admin-no-entities"));
            break;
        }
        default:
            break;
    }
}

}  // namespace

const std::vector<RuleSection>& allRuleSections() {
    // Built on the first call and shared afterwards; the language guarantees that concurrent first
    // calls build it only once.
    static const std::vector<RuleSection> sections = [] {
        std::vector<RuleSection> all;
        for (const SectionFile& file : kSectionFiles) all.push_back(file.section);
        return all;
    }();
    return sections;
}

std::string ruleSection(RuleSection section, std::string_view language, const RuleContext& context) {
    std::string text = ruleText(language, stemOf(section));
    if (section == RuleSection::ArchetypeBaseline) {
        const std::string structure = archetypeStructure(language, context.archetype);
        // An archetype without a structure line drops the whole section. The answer is fully
        // empty, without the leading line break, so that PromptSections::addLeading adds no part
        // for it.
        if (structure.empty()) return {};
        fillPlaceholder(text, "structure", structure);
    }
    fillSection(text, section, language, context);
    // This line break and the one PromptSections puts between parts make the empty line before the
    // heading.
    return "\n" + text;
}

// The answer views a title kept in a static table, so it stays valid for the rest of the program.
std::string_view ruleHeading(RuleSection section, std::string_view language) {
    // Headings are read once per language from the first line of each text,
    // so the data stays the single place where a title is written.
    struct Headings {
        // titles[i] belongs to kSectionFiles[i]; the lookup below depends on the two sharing their
        // indexes.
        std::array<std::string, kSectionFiles.size()> titles;
        explicit Headings(std::string_view lang) {
            for (std::size_t i = 0; i < kSectionFiles.size(); ++i) {
                const std::string text = ruleText(lang, kSectionFiles[i].stem);
                const std::string_view line = std::string_view(text).substr(0, text.find('\n'));
                // The marks take four characters on each side. "=== X ===" has nine characters and
                // gives "X". "=== ===" passes both mark tests because they share its blank, but it
                // has only seven characters, and without the size test the length 7 - 8 below
                // would wrap around.
                if (!line.starts_with("=== ") || !line.ends_with(" ===") || line.size() < 8) {
                    throw std::logic_error("rule text " + std::string(kSectionFiles[i].stem) + " has no heading line");
                }
                titles[i] = std::string(line.substr(4, line.size() - 8));
            }
        }
    };
    // The first call builds both tables whatever language it asks for, so a bad heading in one
    // language also fails calls for the other. When a constructor throws, its table stays unbuilt
    // and the next call tries again.
    static const Headings english("en");
    static const Headings turkish("tr");
    // Any language other than "en" gets the Turkish titles, the same fallback promptLanguage uses.
    const Headings& headings = language == "en" ? english : turkish;
    for (std::size_t i = 0; i < kSectionFiles.size(); ++i) {
        if (kSectionFiles[i].section == section) return headings.titles[i];
    }
    throw std::logic_error("rule section without a text");
}

}  // namespace lumra::app

/*
 * Checks the prompt for changing an existing prototype, and the wrapper that resumes an
 * interrupted request. The ordering test builds the expected headings from parts: an optional
 * image, the product-dependent rules, the common rules, the spec and, if there is a changelog, the
 * recent changes. It compares that list with the headings found in the real prompt, once per
 * language. The remaining tests pin exact openings and endings, which also shows what closes the
 * gap when an optional section is left out.
 */
#include "app/prompts/change_prompt.h"

#include <gtest/gtest.h>

#include <map>

#include "app/prompts/resume_wrapper.h"
#include "prompt_headings.h"
#include "spec_fixture.h"

namespace lumra::test {
namespace {

using namespace app;
using S = RuleSection;

struct ChangeHeadings {
    std::string image, spec, recent;
};
const std::map<std::string, ChangeHeadings> kChangeHeadings{
    {"en",
     {"=== IMAGE (attached by the founder to explain the change) ===", "=== CURRENT SPEC (context) ===",
      "=== RECENT CHANGES (context) ==="}},
    {"tr",
     {"=== GÖRSEL (founder değişikliği anlatmak için ekledi) ===", "=== MEVCUT SPEC (bağlam) ===",
      "=== SON DEĞİŞİKLİKLER (bağlam) ==="}},
};

// The request's own language selects both the rule headings and the three context headings, so it
// must be set to a key of kChangeHeadings before the call.
std::vector<std::string> changeHeadings(const ChangeRequest& change) {
    const auto& mine = kChangeHeadings.at(change.language);
    std::vector<std::string> empty;
    const auto found =
        headingsOf(changePrompt(change), knownHeadings(change.language, {mine.image, mine.spec, mine.recent}), &empty);
    // headingsOf collects offending lines in this vector without failing by itself, so the check
    // has to be made here.
    EXPECT_TRUE(empty.empty()) << "a heading without an empty line before it: " << empty.front();
    return found;
}

TEST(ChangePrompt, SectionsFollowTheProductInAFixedOrder) {
    const std::string guestSpec = specEndingWith(R"({"backend": true, "auth": ["anonymous"]})");
    // Expected for each case in this order. DataAccessSecurity and LoadResilience are included
    // even for a product without a backend, as the first case shows.
    const std::vector<S> common{S::EmailConfirmation,    S::TestsChange,    S::Execution,
                                S::Internationalization, S::Architecture,   S::AppSecurity,
                                S::DataAccessSecurity,   S::LoadResilience, S::ClearErrors,
                                S::ProductMemoryChange};
    struct Case {
        const char* name;
        ChangeRequest change;
        // The rules that vary with the product. They stand after the image and before the common
        // rules.
        std::vector<S> head;
        bool image;
        bool recent;
    };
    std::vector<Case> cases;
    {
        // Spec and changelog are not set. The recent changes heading is then left out, while the
        // spec heading is still expected.
        ChangeRequest staticSite;
        staticSite.request = "Başlığı büyüt";
        cases.push_back({"no backend, no spec, no changelog", staticSite, {S::AddingBackend}, false, false});
    }
    {
        ChangeRequest game;
        game.request = "Skor tablosu ekle";
        game.currentSpec = specEndingWith(R"({"backend": true, "archetype": "game", "multiplayer": true})");
        game.hasBackend = true;
        game.multiplayer = true;
        // With the admin flag the rule is AdminPanelPreserve; the poll case below has a backend
        // but does not set the flag and expects AdminPanelConditional in the same position.
        game.admin = true;
        game.images = {"/home/u/ekran.png"};
        game.changelog = "2025-01-02 İlk sürüm\n";
        cases.push_back({"multiplayer game with admin panel and image",
                         game,
                         {S::BackendSchemaChange, S::MultiplayerAuthority, S::AdminPanelPreserve, S::GuestSessionGate},
                         true,
                         true});
    }
    {
        ChangeRequest poll;
        poll.request = "Anket sonuçlarını göster";
        poll.currentSpec = guestSpec;
        poll.hasBackend = true;
        // The leading empty lines must not hide the one real entry: the recent changes section is
        // still expected.
        poll.changelog = "\n\n2025-01-02 İlk sürüm";
        cases.push_back({"backend without admin, guest sign-in from the product's SpecBlock",
                         poll,
                         {S::BackendSchemaChange, S::AdminPanelConditional, S::GuestSessionGate},
                         false,
                         true});
    }
    for (auto& each : cases) {
        for (const std::string language : {"en", "tr"}) {
            SCOPED_TRACE(std::string(each.name) + " / " + language);
            each.change.language = language;
            const auto& mine = kChangeHeadings.at(language);
            std::vector<std::string> expected;
            if (each.image) expected.push_back(mine.image);
            for (const auto section : each.head) expected.push_back(ruleLine(section, language));
            for (const auto section : common) expected.push_back(ruleLine(section, language));
            // Added without a condition, since the prompt keeps this section even when there is no
            // spec.
            expected.push_back(mine.spec);
            if (each.recent) expected.push_back(mine.recent);
            EXPECT_EQ(changeHeadings(each.change), expected);
        }
    }
}

TEST(ChangePrompt, RequestImagesAndContextTakeTheirPlaces) {
    ChangeRequest change;
    change.language = "en";
    change.request = "Make the header blue";
    change.images = {"/home/u/shot.png"};
    // Seven entries are mixed with an empty line, a line of spaces and a carriage return. The
    // prompt keeps the last six, 2025-01-02 to 2025-01-07, so blank lines do not use up places and
    // the carriage return after "b" is dropped.
    change.changelog =
        "2025-01-01 Initial version\n\n2025-01-02 a\n2025-01-03 b\r\n   \n2025-01-04 c\n2025-01-05 d\n"
        "2025-01-06 e\n2025-01-07 f\n";
    const std::string prompt = changePrompt(change);
    // The image section comes directly after the quoted request, ahead of the instruction to apply
    // the change.
    EXPECT_TRUE(
        prompt.starts_with("There is already a working prototype in this directory. The founder wants this "
                           "change:\n\n\"Make the header blue\"\n\n=== IMAGE"));
    const auto image = prompt.find("  - /home/u/shot.png");
    const auto apply = prompt.find("\n\nApply this change to the existing code");
    ASSERT_NE(image, std::string::npos);
    EXPECT_LT(image, apply);
    // currentSpec was not set, and the section says so instead of standing empty.
    EXPECT_NE(prompt.find("=== CURRENT SPEC (context) ===\n(none)\n"), std::string::npos);
    EXPECT_TRUE(
        prompt.ends_with("\n\n=== RECENT CHANGES (context) ===\n2025-01-02 a\n2025-01-03 b\n2025-01-04 c\n"
                         "2025-01-05 d\n2025-01-06 e\n2025-01-07 f"));

    change.language = "tr";
    // Without images the instruction to apply the change follows the request at once, and without
    // a changelog the spec text ends the prompt. Both are checked below.
    change.images.clear();
    change.changelog.clear();
    change.currentSpec = "# Kafe\n\nMenü.";
    const std::string turkish = changePrompt(change);
    EXPECT_TRUE(
        turkish.starts_with("Bu klasörde zaten çalışan bir prototip var. Founder şu değişikliği istiyor:\n\n"
                            "\"Make the header blue\"\n\nBu değişikliği mevcut koda uygula"));
    EXPECT_TRUE(turkish.ends_with("\n\n=== MEVCUT SPEC (bağlam) ===\n# Kafe\n\nMenü."));
}

TEST(ResumeWrapper, WrapsTheTrimmedRequestInBothLanguages) {
    // The spaces and the newline around the request are removed, so the wrapped text ends exactly
    // with "Add a dark theme".
    const std::string english = resumeWrapper("  Add a dark theme \n", "en");
    EXPECT_TRUE(english.starts_with("[CONTINUE WHERE YOU LEFT OFF] "));
    EXPECT_NE(english.find("\n\nCAUTION — the interrupted pass may have left HALF-WRITTEN/BROKEN FILES:"),
              std::string::npos);
    EXPECT_NE(english.find("supabase/migrations/"), std::string::npos);
    EXPECT_TRUE(english.ends_with("\n\nThe same request: Add a dark theme"));

    const std::string turkish = resumeWrapper("Koyu tema ekle", "tr");
    EXPECT_TRUE(turkish.starts_with("[KALDIĞIN YERDEN DEVAM] "));
    EXPECT_TRUE(turkish.ends_with("\n\nAynı istek: Koyu tema ekle"));
}

}  // namespace
}  // namespace lumra::test

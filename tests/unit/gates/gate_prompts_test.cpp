// The gate prompts: which parts each product gets, in both languages.

#include <gtest/gtest.h>

#include "app/pipeline/gates/repair_prompts.h"
#include "app/pipeline/gates/review_prompt.h"

namespace lumra::test {
namespace {

using app::ReviewTraits;

// The match is exact, including case and line breaks, so rewording a prompt breaks the checks that
// quote it.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Takes a product without traits as the baseline, then switches traits on row by row, and last
// checks the layout with all of them on. The baseline still gets the accessibility part and the
// JSON answer format, which depend on no trait.
TEST(ReviewPrompt, BackendChecksAndTraitNotesOnlyWhereTheProductHasThem) {
    const auto plain = app::reviewPrompt("Spec text", "en", {});
    EXPECT_TRUE(plain.starts_with("Critically REVIEW the project in this directory (read only, do not modify)."));
    EXPECT_FALSE(has(plain, "BACKEND SECURITY (important):"));
    EXPECT_TRUE(has(plain, "ACCESSIBILITY + PERFORMANCE (M7.6):"));
    EXPECT_TRUE(has(plain, "Respond with ONLY this JSON, no other text:\n{\"verdict\": \"clean\" | \"issues\""));
    EXPECT_TRUE(plain.ends_with("\n\n=== SPEC (context) ===\nSpec text"));

    struct Case {
        ReviewTraits traits;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The flags are positional: the first brings the backend paragraph, the second and third
    // together the upload and payment notes, the fourth and fifth together the multiplayer and
    // admin notes. A member added to or moved within ReviewTraits changes what these rows mean.
    const std::vector<Case> cases{
        {{true, false, false, false, false},
         {"BACKEND SECURITY (important):", "LOAD RESILIENCE:"},
         {"File upload:", "Payments:", "Multiplayer:", "Admin panel:"}},
        {{true, true, true, false, false}, {"File upload:", "Payments:", "Iyzico"}, {"Multiplayer:", "Admin panel:"}},
        {{true, false, false, true, true}, {"Multiplayer:", "make_move", "Admin panel:"}, {"Payments:"}},
        // Without a backend, the trait notes have nothing to attach to.
        {{false, true, true, true, true}, {}, {"BACKEND SECURITY", "File upload:", "Payments:"}},
    };
    for (const auto& c : cases) {
        const auto prompt = app::reviewPrompt("", "en", c.traits);
        for (const auto& part : c.present) EXPECT_TRUE(has(prompt, part)) << part;
        for (const auto& part : c.absent) EXPECT_FALSE(has(prompt, part)) << part;
        // The spec is empty in these rows, and the prompt then says "(none)" instead of ending on
        // a bare heading.
        EXPECT_TRUE(prompt.ends_with("=== SPEC (context) ===\n(none)"));
    }
    // The notes share the backend paragraph.
    const auto full = app::reviewPrompt("", "en", {true, true, true, true, true});
    const auto backend = full.find("BACKEND SECURITY");
    // The first blank line after the backend heading must be the one right before ACCESSIBILITY. A
    // note set off by its own blank line would make the left search stop earlier and the positions
    // differ.
    EXPECT_EQ(full.find("\n\n", backend), full.find("\n\nACCESSIBILITY"));

    const auto turkish = app::reviewPrompt("", "tr", {true, false, false, false, false});
    // The heading and the placeholder for an empty spec both follow the language.
    EXPECT_TRUE(turkish.ends_with("=== SPEC (bağlam) ===\n(yok)"));
    EXPECT_TRUE(has(turkish, "BACKEND GÜVENLİĞİ"));
}

// Checks the frame around the inserted text: the opening sentence names the step that failed, the
// detail stands between blank lines, and the instructions follow. An empty detail or summary is
// replaced by a placeholder in the prompt's language.
TEST(RepairPrompts, CarryTheFailureOrTheReviewSummary) {
    const auto test = app::repairPrompt(app::SmokeStep::Test, "FAIL menu.test.ts", "en");
    EXPECT_TRUE(test.starts_with("The TESTS (npm test) of the project in this directory failed. Output:\n\n"
                                 "FAIL menu.test.ts\n\n"));
    EXPECT_TRUE(has(test, "fix the test if it is genuinely wrong. Do NOT break other working features/tests."));

    const auto build = app::repairPrompt(app::SmokeStep::Build, "", "en");
    EXPECT_TRUE(build.starts_with("The production build (npm run build)"));
    // The quoted part runs across the placeholder on both sides, so it also pins the blank lines
    // that separate it from the instructions.
    EXPECT_TRUE(has(build, "Output:\n\n(no detail)\n\nFind the root cause and fix it — a real fix, not a bandaid."));

    // A detail that looks like a placeholder stays as it was.
    EXPECT_TRUE(has(app::repairPrompt(app::SmokeStep::Test, "expected {{detail}}", "tr"), "expected {{detail}}"));

    const auto review = app::reviewRepairPrompt("Anyone can delete any note.", "en");
    EXPECT_TRUE(review.starts_with("An independent code review of the project in this directory flagged the "
                                   "following issues:\n\nAnyone can delete any note.\n\n"
                                   "Find and fix the ROOT CAUSE of each real issue (not a bandaid)."));
    EXPECT_TRUE(has(review, "that does not fix the problem, it widens it"));
    EXPECT_TRUE(review.ends_with("When done, say in one sentence what you fixed."));
    // An empty summary gets a Turkish placeholder too, not the English "(no detail)".
    EXPECT_TRUE(has(app::reviewRepairPrompt("", "tr"), "(ayrıntı yok)"));
}

}  // namespace
}  // namespace lumra::test

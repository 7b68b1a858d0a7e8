/*
 * Checks what is derived from the SpecBlock of a specification: product traits, guest sign-in,
 * plan steps and feasibility. Each test wraps a JSON block with specEndingWith and passes the
 * whole text on, so finding the block is part of what is exercised. The cases concentrate on
 * dependencies between members, such as multiplayer requiring both a backend and a game, and on
 * limits for counts and lengths. Each function is also given a text without a block and must then
 * return its default.
 */
#include "app/prompts/spec_traits.h"

#include <gtest/gtest.h>

#include "spec_fixture.h"

namespace lumra::test {
namespace {

using namespace app;

// Takes a piece of text instead of a char because letters such as "ş" occupy two bytes in UTF-8.
// The count is therefore in letters, not bytes.
std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

TEST(SpecTraits, EverythingThatNeedsABackendIsOffWithoutOne) {
    // A fragment without braces, so the first two cases share the same members and differ only in
    // the backend value put in front.
    const std::string allFlags =
        R"("entities": ["oda", "hamle"], "storage": true, "payments": true, "archetype": "game", "pwa": true,
           "multiplayer": true, "admin": true, "adminEmail": "Kurucu@Ornek.com")";
    struct Case {
        const char* name;
        std::string block;
        ProductTraits expected;
    };
    // Without a backend the entities, archetype and pwa survive, while storage, payments,
    // multiplayer, admin and the address are cleared. A missing archetype reads as "other", just
    // like an unknown one. An address that is not accepted, such as one with "ş" or without a dot
    // in its domain, becomes empty but leaves admin on.
    const std::vector<Case> cases{
        {"backend on",
         "{\"backend\": true, " + allFlags + "}",
         {true, {"oda", "hamle"}, true, true, "game", true, true, true, "kurucu@ornek.com"}},
        {"backend off",
         "{\"backend\": false, " + allFlags + "}",
         {false, {"oda", "hamle"}, false, false, "game", true, false, false, ""}},
        {"multiplayer only for games",
         R"({"backend": true, "archetype": "social", "multiplayer": true})",
         {true, {}, false, false, "social", false, false, false, ""}},
        {"unknown archetype",
         R"({"backend": false, "archetype": "crm"})",
         {false, {}, false, false, "other", false, false, false, ""}},
        {"address without admin",
         R"({"backend": true, "admin": false, "adminEmail": "kurucu@ornek.com"})",
         {true, {}, false, false, "other", false, false, false, ""}},
        {"address trimmed and lower-cased",
         R"({"backend": true, "admin": true, "adminEmail": " Ayse.K@Ornek.COM.TR \t"})",
         {true, {}, false, false, "other", false, false, true, "ayse.k@ornek.com.tr"}},
        {"address of another form",
         R"({"backend": true, "admin": true, "adminEmail": "ayşe@ornek.com"})",
         {true, {}, false, false, "other", false, false, true, ""}},
        {"address without a top-level domain",
         R"({"backend": true, "admin": true, "adminEmail": "kurucu@ornek"})",
         {true, {}, false, false, "other", false, false, true, ""}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(specTraits(specEndingWith(each.block)), each.expected);
    }
    EXPECT_EQ(specTraits("# Spec\n\nBlok yok."), ProductTraits{});
}

TEST(SpecTraits, KeepsAtMostTwentyTextEntities) {
    std::string entities;
    // Builds "e0" to "e24" as quoted names, with a comma before each one except the first.
    for (int i = 0; i < 25; ++i) entities += (i ? ", \"e" : "\"e") + std::to_string(i) + "\"";
    // The number 1 in front is dropped before counting. If it took up a place, the last entity
    // kept would be e18 and not e19.
    const auto traits = specTraits(specEndingWith("{\"backend\": true, \"entities\": [1, " + entities + "]}"));
    ASSERT_EQ(traits.entities.size(), 20u);
    EXPECT_EQ(traits.entities.front(), "e0");
    EXPECT_EQ(traits.entities.back(), "e19");
}

TEST(SpecTraits, GuestSignInNeedsABackendAndAGameOrAnonymousSignIn) {
    struct Case {
        std::string block;
        bool expected;
    };
    // Either a multiplayer game or anonymous sign-in is enough, but the third case has both and
    // still fails for lack of a backend. The last one shows that multiplayer does not count
    // outside the game archetype.
    const std::vector<Case> cases{
        {R"({"backend": true, "archetype": "game", "multiplayer": true})", true},
        {R"({"backend": true, "auth": ["email", "anonymous"]})", true},
        {R"({"backend": false, "auth": ["anonymous"], "archetype": "game", "multiplayer": true})", false},
        {R"({"backend": true, "archetype": "game", "multiplayer": false, "auth": ["email"]})", false},
        {R"({"backend": true, "archetype": "social", "multiplayer": true})", false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.block);
        EXPECT_EQ(wantsGuestSignIn(specEndingWith(each.block)), each.expected);
    }
    EXPECT_FALSE(wantsGuestSignIn("Blok yok."));
}

TEST(PlanSteps, TrimsDropsCutsInCodePointsAndKeepsEight) {
    const std::string longStep = repeated("ş", 200);
    // The cut after 139 code points falls just behind the space. The space is trimmed before the
    // ellipsis is added, which leaves 138 letters and "…".
    const std::string spaceAtCut = repeated("ğ", 138) + " " + repeated("ü", 61);
    // Exactly at the limit of 140, so it must come through without an ellipsis.
    const std::string exact = repeated("ç", 140);
    const auto steps = planSteps(specEndingWith("{\"backend\": false, \"plan\": [\"  Menüyü kur  \", \"   \", 5, \"" +
                                                longStep + "\", \"" + spaceAtCut + "\", \"" + exact +
                                                "\", \"6\", \"7\", \"8\", \"9\", \"10\"]}"));
    // The 200-letter step becomes 139 letters plus "…", 140 code points in all. The blank step and
    // the number 5 are dropped without using up a place, so "9" is the eighth step and "10" is cut
    // off.
    const std::vector<std::string> expected{
        "Menüyü kur", repeated("ş", 139) + "…", repeated("ğ", 138) + "…", exact, "6", "7", "8", "9"};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(planSteps("Blok yok.").empty());
}

TEST(FeasibilityOf, KnownLevelsKeepACutNoteOthersCountAsFull) {
    // Over the limit of 400 code points, so 399 letters and the ellipsis are expected. The note of
    // exactly 400 below stays whole.
    const std::string longNote = repeated("ı", 450);
    const std::string exactNote = repeated("ö", 400);
    struct Case {
        const char* name;
        std::string block;
        Feasibility expected;
    };
    // A note is kept only with the levels partial and no. An unknown level counts as full and
    // loses its note as well, and a note that is not a text reads as empty without changing the
    // level.
    const std::vector<Case> cases{
        {"partial with a long note",
         R"({"backend": false, "feasibility": "partial", "feasibilityNote": ")" + longNote + "\"}",
         {FeasibilityLevel::Partial, repeated("ı", 399) + "…"}},
        {"no with a note of exactly 400",
         R"({"backend": false, "feasibility": "no", "feasibilityNote": ")" + exactNote + "\"}",
         {FeasibilityLevel::No, exactNote}},
        {"note trimmed",
         R"({"backend": false, "feasibility": "no", "feasibilityNote": "  Gerçek zamanlı olamaz. "})",
         {FeasibilityLevel::No, "Gerçek zamanlı olamaz."}},
        {"full drops its note",
         R"({"backend": false, "feasibility": "full", "feasibilityNote": "gereksiz"})",
         {FeasibilityLevel::Full, ""}},
        {"unknown level", R"({"backend": false, "feasibility": "maybe", "feasibilityNote": "belki"})", {FeasibilityLevel::Full, ""}},
        {"note not a text", R"({"backend": false, "feasibility": "partial", "feasibilityNote": 3})", {FeasibilityLevel::Partial, ""}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(feasibilityOf(specEndingWith(each.block)), each.expected);
    }
    // A text without a block is treated as fully feasible, the same result as for an unknown
    // level.
    EXPECT_EQ(feasibilityOf("Blok yok."), (Feasibility{FeasibilityLevel::Full, ""}));
}

}  // namespace
}  // namespace lumra::test

/*
 * Checks the search for an existing project whose idea resembles a new one. ideaSimilarity scores
 * two texts, and findSimilarProject returns the best record that is close enough, or nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/workspace/similar_project.h"

namespace lumra::app {
namespace {

ProjectRecord withIdea(std::string id, std::string idea) {
    ProjectRecord record;
    record.id = std::move(id);
    record.idea = std::move(idea);
    return record;
}

TEST(SimilarProject, FindsTheSameIdeaDespiteCaseAccentsAndPunctuation) {
    const std::vector<ProjectRecord> records{withIdea("a", "Kafe menü sitesi"),
                                             withIdea("b", "online randevu sayfası")};
    const auto match = findSimilarProject("Online randevu sayfasi!", records);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->id, "b");
    EXPECT_EQ(match->idea, "online randevu sayfası");
    // Case and punctuation cost nothing, but the typed i and the stored ı still differ, so the
    // score stays below 1.
    EXPECT_GE(match->score, 0.3);
    EXPECT_LT(match->score, 1.0);
}

TEST(SimilarProject, CountsLettersOfEveryScript) {
    EXPECT_DOUBLE_EQ(ideaSimilarity("Ρεστοράν — μενού", "ρεστοράν μενού!!"), 1.0);
    EXPECT_DOUBLE_EQ(ideaSimilarity("東京の カフェ", "東京の、カフェ"), 1.0);
    EXPECT_DOUBLE_EQ(ideaSimilarity("!!!", "!!!"), 0.0);  // nothing left to compare
}

TEST(SimilarProject, ReportsNothingWithoutACloseEnoughIdea) {
    EXPECT_FALSE(findSimilarProject("online randevu sayfası", {}));
    EXPECT_FALSE(findSimilarProject("online randevu sayfası",
                                    {withIdea("a", "Kafe menü sitesi"), withIdea("b", "")}));
    // Identical ideas still do not match when they contain no letters to compare.
    EXPECT_FALSE(findSimilarProject("🎉", {withIdea("a", "🎉")}));
}

TEST(SimilarProject, PrefersTheBestScoreThenTheNewest) {
    // Records are listed newest first, so on equal scores the earlier one wins. "closer" comes
    // last yet wins the second search, because an exact match outscores the two shorter ideas.
    const std::vector<ProjectRecord> records{withIdea("new", "kafe menü"), withIdea("old", "kafe menü"),
                                             withIdea("closer", "kafe menü sitesi")};
    EXPECT_EQ(findSimilarProject("kafe menü", records)->id, "new");
    EXPECT_EQ(findSimilarProject("kafe menü sitesi", records)->id, "closer");
}

}  // namespace
}  // namespace lumra::app

/*
 * Checks how a SpecBlock is found in a text, how its members are read, and how such blocks are
 * removed again. Finding is strict about the block as a whole: it must be a closed fence holding
 * an object with a boolean backend and no unknown member. Reading is lenient about the other
 * members, which fall back to empty or false when their type is wrong. Stripping applies a similar
 * test to decide which fences go and which stay.
 */
#include "app/prompts/spec_block.h"

#include <gtest/gtest.h>

#include "spec_fixture.h"

namespace lumra::test {
namespace {

using namespace app;

TEST(SpecBlock, TheLastFenceThatIsASpecBlockWins) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<bool> backend;  // none: no SpecBlock found
    };
    // The second case also shows that the json tag after the fence is optional. In the third, the
    // broken later fence does not cancel the valid earlier one.
    const std::vector<Case> cases{
        {"followed by an unrelated object",
         "```json\n{\"backend\": true, \"archetype\": \"saas\"}\n```\n\nÖrnek:\n```json\n{\"color\": \"red\"}\n```",
         true},
        {"a later SpecBlock replaces an earlier one",
         "```json\n{\"backend\": true}\n```\n```\n{\"backend\": false}\n```", false},
        {"a fence that does not parse is skipped",
         "```json\n{\"backend\": false}\n```\n```json\n{\"backend\": true,\n```", false},
        {"an extra member makes a block something else", "```json\n{\"backend\": true, \"color\": \"red\"}\n```",
         std::nullopt},
        {"backend must be a boolean", "```json\n{\"backend\": \"true\", \"archetype\": \"saas\"}\n```", std::nullopt},
        {"backend is required", "```json\n{\"archetype\": \"saas\"}\n```", std::nullopt},
        {"an array is not a block", "```json\n[{\"backend\": true}]\n```", std::nullopt},
        {"an unclosed fence is not a block", "```json\n{\"backend\": true}\n", std::nullopt},
        {"no fence at all", "{\"backend\": true}", std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto block = readSpecBlock(each.text);
        // Asserted first, so that dereferencing each.backend below happens only when both sides
        // hold a value.
        ASSERT_EQ(block.has_value(), each.backend.has_value());
        if (block) {
            EXPECT_EQ(block->backend, *each.backend);
        }
    }
}

TEST(SpecBlock, MembersOfAnotherTypeReadAsAbsent) {
    // A wrong type in these members does not reject the block, unlike a wrong type in backend.
    // Lists lose just the elements that are not texts, so two of the four entities remain.
    const auto block = readSpecBlock(specEndingWith(
        R"({"backend": true, "entities": ["sipariş", 3, null, "ürün"], "storage": "yes", "payments": true,
            "archetype": 7, "auth": "anonymous", "feasibility": "partial", "feasibilityNote": ["x"],
            "plan": ["Menüyü kur", {"step": 2}]})"));
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->entities, (std::vector<std::string>{"sipariş", "ürün"}));
    EXPECT_FALSE(block->storage);
    EXPECT_TRUE(block->payments);
    EXPECT_EQ(block->archetype, "");
    EXPECT_TRUE(block->auth.empty());
    EXPECT_EQ(block->feasibility, "partial");
    EXPECT_EQ(block->feasibilityNote, "");
    EXPECT_EQ(block->plan, (std::vector<std::string>{"Menüyü kur"}));
}

TEST(StripStructuredBlocks, RemovesOnlySpecAndFeatureBlocks) {
    const std::string spec =
        "# Kafe\n\nÖzellikler:\n\n```json\n{\"color\": \"red\"}\n```\n\n"
        "```\n{\"features\": [{\"name\": \"Menü\", \"status\": \"done\"}]}\n```\n\n"
        "```js\nconsole.log(1)\n```\n\n"
        "```json\n{\"features\": [], \"extra\": 1}\n```\n\n"
        "```json\n{\"backend\": false, \"plan\": [\"Menüyü kur\"]}\n```\n\n";
    // The features block goes, but the two empty lines' worth of newlines around it stay, which
    // gives four in a row before the js fence. The block with an extra member is kept, and
    // whitespace at the end is trimmed.
    EXPECT_EQ(stripStructuredBlocks(spec),
              "# Kafe\n\nÖzellikler:\n\n```json\n{\"color\": \"red\"}\n```\n\n\n\n"
              "```js\nconsole.log(1)\n```\n\n"
              "```json\n{\"features\": [], \"extra\": 1}\n```");
    // When a block is all there is, nothing but whitespace remains, and that is trimmed to an
    // empty text.
    EXPECT_EQ(stripStructuredBlocks("  \n```json\n{\"backend\": true}\n```\n"), "");
    EXPECT_EQ(stripStructuredBlocks("Yalnızca metin.\n"), "Yalnızca metin.");
}

}  // namespace
}  // namespace lumra::test

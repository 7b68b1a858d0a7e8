/*
 * Checks the prompt texts stored per language and the functions that fill and combine them. File
 * names and placeholders are compared between the English and Turkish folders, so a text added or
 * altered on one side only is caught. Further tests pin how templates are filled, what the
 * architecture sentence says, and how a specification prompt is put together. The last of these
 * feeds the finished prompt back into readSpecBlock, which ties the example inside the prompt to
 * the parser that reads such blocks.
 */
#include "app/prompts/prompt_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/prompts/catalogue.h"
#include "app/prompts/spec_block.h"
#include "app/prompts/specification_prompt.h"

namespace lumra::test {
namespace {

using namespace app;
namespace fs = std::filesystem;

// LUMRA_SOURCE_DIR has to be defined by the build as a string. The folder is read at run time, so
// the test needs the source tree as well as the binary.
const fs::path kPrompts = fs::path(LUMRA_SOURCE_DIR) / "resources" / "prompts";

// Returned as a set because directory iteration has no fixed order, and the two folders are
// compared as a whole. Subfolders are listed by name but not entered.
std::set<std::string> fileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The shape of a JSON text: member names and array lengths, with every
// string reduced to its placeholders.
nlohmann::json shapeOf(const nlohmann::json& value) {
    // A string becomes an array of its placeholders, so translated wording does not matter but a
    // lost placeholder does.
    if (value.is_string()) return templatePlaceholders(value.get<std::string>());
    if (value.is_object()) {
        nlohmann::json shape = nlohmann::json::object();
        for (const auto& [name, member] : value.items()) shape[name] = shapeOf(member);
        return shape;
    }
    // Each element keeps its position, so arrays of different length or element order can differ
    // in shape.
    if (value.is_array()) {
        nlohmann::json shape = nlohmann::json::array();
        for (const auto& element : value) shape.push_back(shapeOf(element));
        return shape;
    }
    // Numbers, booleans and null are reduced to their type: {"a": 3, "b": [true]} becomes {"a":
    // "number", "b": ["boolean"]}.
    return value.type_name();
}

TEST(PromptTexts, EveryTextExistsInBothLanguagesWithTheSamePlaceholders) {
    const auto english = fileNames(kPrompts / "en");
    // With an empty folder the loop below would run zero times and the test would pass without
    // checking a text.
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(english, fileNames(kPrompts / "tr"));
    for (const auto& name : english) {
        SCOPED_TRACE(name);
        // Compiled in, not only present in the source tree.
        const std::string en(promptText("en", name));
        const std::string tr(promptText("tr", name));
        // Catches a text that was copied to the other folder and not translated.
        EXPECT_NE(en, tr);
        if (name.ends_with(".json")) {
            EXPECT_EQ(shapeOf(promptData("en", name)), shapeOf(promptData("tr", name)));
        } else {
            auto enNames = templatePlaceholders(en);
            auto trNames = templatePlaceholders(tr);
            // Word order differs between the languages, so the placeholders may come in another
            // order. Sorting compares which ones occur, not where.
            std::sort(enNames.begin(), enNames.end());
            std::sort(trNames.begin(), trNames.end());
            EXPECT_EQ(enNames, trNames);
        }
    }
}

TEST(PromptTexts, FillingIsOnePassAndStrict) {
    // Outside text holding a placeholder stays as it was written.
    EXPECT_EQ(fillTemplate("A {{x}} and {{y}}, again {{x}}.", {{"x", "{{y}}"}, {"y", "ok"}}),
              "A {{y}} and ok, again {{y}}.");
    // Both directions are errors: a placeholder without a value, here y, and on the next line a
    // value without a placeholder, z.
    EXPECT_THROW(fillTemplate("A {{x}} and {{y}}.", {{"x", "1"}}), std::logic_error);
    EXPECT_THROW(fillTemplate("A {{x}}.", {{"x", "1"}, {"z", "2"}}), std::logic_error);
    EXPECT_EQ(promptLanguage("en"), "en");
    // A language other than the two available ones falls back to Turkish.
    EXPECT_EQ(promptLanguage("de"), "tr");
}

TEST(Catalogue, ArchitectureSentenceListsEveryCapabilityAndLimit) {
    EXPECT_EQ(architectureSentence("en"),
              "Lumra CAN build: a single-page web app that runs in the browser and is installable on phones (PWA); "
              "plus: Building a working app; Ongoing improvement; Database; User sign-in; Payments & subscriptions; "
              "File & image upload; Turn-based multiplayer; Publishing & a shareable link; Your own domain; "
              "Testing & self-healing; Product dossier. Lumra CANNOT build (outside this architecture): "
              "Real-time action/physics/reflex multiplayer games (needs an authoritative game server); "
              "A native desktop app outside the browser, or direct hardware/USB/IoT device control; "
              "An always-on custom server process, ML model training, crypto node, or email/SMS infrastructure "
              "Lumra doesn’t host; Physical-world logistics (shipping, delivery operations, etc.).");
    const std::string turkish = architectureSentence("tr");
    EXPECT_TRUE(turkish.starts_with("Lumra'in KURABİLDİĞİ: "));
    EXPECT_NE(turkish.find("; ayrıca şunlar: Çalışan bir uygulama kurma; "), std::string::npos);
    EXPECT_NE(turkish.find(". Lumra'in KURAMADIĞI (bu mimarinin DIŞI): Gerçek zamanlı"), std::string::npos);

    const auto list = capabilities("tr");
    // Asserted, not expected, because the lines below index up to 10 and would read past the end
    // of a shorter list.
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[1].key, "maintain");
    EXPECT_EQ(list[1].category, "build");
    EXPECT_EQ(list[10].key, "package");
    EXPECT_EQ(archetypeOf("booking"), "booking");
    // The lookup is case-sensitive, and a name it does not know becomes "other".
    EXPECT_EQ(archetypeOf("Booking"), "other");
}

TEST(SpecificationPrompt, FramesTheIdeaAndEndsWithAReadableExample) {
    for (const std::string language : {"en", "tr"}) {
        SCOPED_TRACE(language);
        // The idea contains placeholder syntax on purpose. It must reach the prompt unchanged,
        // although the architecture sentence is filled into the same prompt.
        const std::string idea = "Bir kafe menüsü {{architecture}}";
        const std::string prompt = specificationPrompt(idea, language, ProjectType::Game);
        EXPECT_NE(prompt.find("\"" + idea + "\"."), std::string::npos);
        EXPECT_NE(prompt.find("\".\n\n" + projectTypeIntent(language, ProjectType::Game) + "\n\n"), std::string::npos);
        EXPECT_NE(prompt.find(architectureSentence(language)), std::string::npos);
        // The example the agent copies from is itself a SpecBlock.
        const auto example = readSpecBlock(prompt);
        ASSERT_TRUE(example.has_value());
        EXPECT_EQ(example->archetype, "marketplace");
        EXPECT_EQ(example->plan.size(), 5u);

        const std::string untyped = specificationPrompt(idea, language, std::nullopt);
        // Walks the enum's own name table, so a project type added there is covered without a
        // change here.
        for (const auto& [type, name] : EnumNames<ProjectType>::table)
            EXPECT_EQ(untyped.find(projectTypeIntent(language, type)), std::string::npos) << name;
    }
    EXPECT_TRUE(specificationPrompt("x", "en", std::nullopt).starts_with("A founder described this idea: \"x\".\n\n"));
}

}  // namespace
}  // namespace lumra::test

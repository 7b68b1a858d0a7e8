/*
 * Compares the resource files compiled into the program with the same files read from the source
 * tree, and checks that unknown names yield no file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "resources/editpanel.h"

namespace lumra {
namespace {

std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(LUMRA_SOURCE_DIR) + "/resources/editpanel/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(EmbeddedFilesTest, HoldTheResourceFilesByteForByte) {
    for (const std::string name : {"panel.html", "tr.json", "en.json"}) {
        const auto embedded = resources::editpanel::embeddedFile(name);
        ASSERT_TRUE(embedded) << name;
        const auto original = sourceFile(name);
        // A file that cannot be opened reads as an empty string, so without this check a wrong
        // path could pass against an empty embedded copy.
        ASSERT_FALSE(original.empty()) << name;
        EXPECT_EQ(*embedded, original) << name;
    }
    EXPECT_EQ(resources::editpanel::embeddedFile("panel"), std::nullopt);
    EXPECT_EQ(resources::editpanel::embeddedFile(""), std::nullopt);
}

}  // namespace
}  // namespace lumra

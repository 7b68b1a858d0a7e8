/*
 * Checks how a product's features are read from the fenced blocks of its spec text: which block
 * counts, which entries are dropped, and where long input is cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workspace/feature_list.h"

namespace lumra::app {
namespace {

TEST(FeatureList, ReadsTheLastFeatureBlock) {
    const std::string spec = R"(# Kafe menüsü

```json
{"features":[{"name":"Eski özellik","status":"done"}]}
```

```json
{"backend": true, "plan": ["Menü sayfası"]}
```

Sonra:

```
{"features":[
  {"name":"  Menü sayfası  ","status":"done"},
  {"name":"Online sipariş","status":"planned"},
  {"name":"Yorumlar","status":"later"},
  {"name":"   ","status":"done"},
  {"status":"planned"},
  "düz metin"
]}
```

```json
{"features": [broken
```
)";
    // The broken last block is passed over and the older first one loses. Entries with a blank or
    // absent name, or that are no object, drop out; the unknown status "later" counts as Done.
    const std::vector<Feature> expected{
        {"Menü sayfası", FeatureStatus::Done}, {"Online sipariş", FeatureStatus::Planned}, {"Yorumlar", FeatureStatus::Done}};
    EXPECT_EQ(parseFeatureList(spec), expected);
}

TEST(FeatureList, CutsLongNamesAndLongLists) {
    std::string list;
    for (int i = 0; i < 45; ++i) list += std::string(i ? "," : "") + R"({"name":"f)" + std::to_string(i) + R"("})";
    const auto many = parseFeatureList("```json\n{\"features\":[" + list + "]}\n```");
    ASSERT_EQ(many.size(), 40u);
    // Of f0 to f44 the first 40 stay.
    EXPECT_EQ(many.back().name, "f39");

    std::string longName;
    for (int i = 0; i < 130; ++i) longName += "ş";
    const auto cut = parseFeatureList("```json\n{\"features\":[{\"name\":\"" + longName + "\"}]}\n```");
    ASSERT_EQ(cut.size(), 1u);
    // "ş" takes two bytes in UTF-8, so 120 characters are 240 bytes here.
    EXPECT_EQ(cut[0].name, longName.substr(0, 120 * std::string("ş").size()));
}

TEST(FeatureList, NoFeatureBlockGivesNoFeatures) {
    EXPECT_TRUE(parseFeatureList("").empty());
    // Without a fence it is plain text.
    EXPECT_TRUE(parseFeatureList("# Spec\n\n{\"features\":[{\"name\":\"bare\"}]}").empty());
    // A second key disqualifies the block.
    EXPECT_TRUE(parseFeatureList("```json\n{\"features\":[{\"name\":\"x\"}],\"extra\":1}\n```").empty());
}

}  // namespace
}  // namespace lumra::app

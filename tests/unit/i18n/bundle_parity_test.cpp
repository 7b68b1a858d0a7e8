/*
 * Compares the Turkish and English text bundles. Each JSON tree is flattened into a map from key
 * path to value, then the two maps are checked for equal keys, non-empty strings and equal
 * {{name}} placeholders, whose names must come from a fixed set.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

namespace lumra {
namespace {

using Json = nlohmann::json;

// A file that can't be opened reads as empty input, on which parse throws, so the test fails
// instead of comparing nothing.
Json loadBundle(const std::string& language) {
    std::ifstream in(std::string(LUMRA_SOURCE_DIR) + "/resources/i18n/" + language + ".json");
    return Json::parse(in);
}

// Every text of a bundle by its key ("build.spec.heading", "aup.points[1]").
void flatten(const Json& node, const std::string& key, std::map<std::string, Json>& out) {
    if (node.is_object()) {
        // The empty root key keeps a leading dot off the top names: {"a":{"b":["x"]}} gives
        // "a.b[0]".
        for (const auto& [name, child] : node.items()) flatten(child, key.empty() ? name : key + "." + name, out);
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) flatten(node[i], key + "[" + std::to_string(i) + "]", out);
    } else {
        out[key] = node;
    }
}

// Order and repeats don't count: "{{count}} of {{total}}, {{count}}" gives count and total, so a
// translation may reorder them.
std::set<std::string> placeholders(const std::string& text) {
    static const std::regex pattern(R"(\{\{(\w+)\}\})");
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

TEST(Bundles, HaveTheSameKeysAndPlaceholdersInBothLanguages) {
    std::map<std::string, Json> tr, en;
    flatten(loadBundle("tr"), "", tr);
    flatten(loadBundle("en"), "", en);
    // An empty map would let the loop below pass without a check.
    ASSERT_FALSE(tr.empty());

    const std::set<std::string> known = {"area", "cap",  "color", "cost", "count", "date", "detail",
                                         "done", "est",  "file",  "flow", "host",  "n",    "name",
                                         "path", "price", "text", "time", "total", "url", "version", "when"};
    for (const auto& [key, value] : tr) {
        // This must stop the test before en[key], which would insert a null for a missing key.
        ASSERT_TRUE(en.count(key)) << "missing in en: " << key;
        ASSERT_TRUE(value.is_string() && !value.get<std::string>().empty()) << "tr: " << key;
        ASSERT_TRUE(en[key].is_string() && !en[key].get<std::string>().empty()) << "en: " << key;
        const auto names = placeholders(value.get<std::string>());
        EXPECT_EQ(names, placeholders(en[key].get<std::string>())) << key;
        for (const auto& name : names) EXPECT_TRUE(known.count(name)) << key << ": {{" << name << "}}";
    }
    for (const auto& [key, value] : en) EXPECT_TRUE(tr.count(key)) << "missing in tr: " << key;
}

}  // namespace
}  // namespace lumra

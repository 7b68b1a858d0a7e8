/*
 * Checks how an Android application id is built, judged and found again for a product folder. A
 * valid appId in a Capacitor configuration comes first, then the id stored in .lumra-appid, and
 * failing both a new one is made from the idea and random digits. The chosen id ends up in
 * .lumra-appid, so later calls for the folder give the same answer even when the idea changes.
 */
#include "app/mobile/android_app_id.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

TEST(AndroidAppId, NamePartFromTheIdea) {
    // Leading digits, spaces and signs go, letters become lower case, and digits after a letter
    // stay. In the Turkish case "Ç" is dropped, so "Çay Evi 2" adds "ayevi2". Reserved words get
    // an underscore, ideas without a letter become "app", and the last idea is cut to 24
    // characters.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"123 Recipe book!", "recipebook"},
        {"Class", "class_"},
        {"typeof", "typeof_"},
        {"classic cars", "classiccars"},  // a reserved word inside a longer part is fine
        {"!!! ???", "app"},
        {"2024 42", "app"},
        {"", "app"},
        {"İstanbul Çay Evi 2", "istanbulayevi2"},
        {"A very long product idea that goes on and on", "averylongproductideathat"},
    };
    for (const auto& [idea, part] : cases) EXPECT_EQ(app::androidAppIdNamePart(idea), part) << idea;
}

TEST(AndroidAppId, Validity) {
    // At least two parts are needed, each starting with a letter and going on with letters, digits
    // or underscores. The whole text must match, so even a trailing line break makes an id
    // invalid.
    const std::vector<std::pair<std::string, bool>> cases{
        {"com.example.app", true}, {"Com.Example_2.App", true}, {"dev.lumra.class_.u0123456789abcdef", true},
        {"com", false},           {"com.1app", false},          {"com..app", false},
        {"com.app.", false},      {".com.app", false},          {"com.my-app", false},
        {"com.app\n", false},     {"com. app", false},
    };
    for (const auto& [id, valid] : cases) EXPECT_EQ(app::isValidAndroidAppId(id), valid) << id;
}

// A product folder whose files the cases set up.
class ResolveAppId : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        // Creates parent folders too, which lets a case name "capacitor.config.ts/x" and so turn
        // the configuration into a folder.
        fs::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    std::string stored() const { return readFile(folder_ / ".lumra-appid"); }
    std::string resolve(const std::string& idea = "Recipe book") { return app::resolveAndroidAppId(folder_, idea); }

    TempHome home_;
    fs::path folder_ = home_.projectsRoot() / "cafe";
};

TEST_F(ResolveAppId, ANewIdIsRandomStoredAndKept) {
    fs::create_directories(folder_);
    const auto id = resolve("123 Recipe book!");
    // The "u" before the 16 hex digits keeps the last part valid when the first digit is not a
    // letter.
    EXPECT_TRUE(std::regex_match(id, std::regex(R"(dev\.lumra\.recipebook\.u[0-9a-f]{16})"))) << id;
    EXPECT_EQ(stored(), id + "\n");
    // The idea matters only when the id is first made; afterwards the stored one answers.
    EXPECT_EQ(resolve("Another idea now"), id);

    const fs::path other = home_.projectsRoot() / "other";
    fs::create_directories(other);
    // The same idea in another folder gets its own random digits, so two products don't share an
    // id.
    EXPECT_NE(app::resolveAndroidAppId(other, "123 Recipe book!"), id);
}

TEST_F(ResolveAppId, ChoiceAmongConfigurationsAndTheStoredId) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::string id;      // empty: a new one
        std::string stored;  // what .lumra-appid holds afterwards; empty: the id and a line break
    };
    // The files are tried as ts, js, then json. In each only the first appId line counts, and an
    // invalid value there passes to the next file, not to a later line. A stored id is trimmed for
    // use, but its file keeps the spaces: "  com.stored.app \n" yields "com.stored.app" and stays
    // as written.
    const std::vector<Case> cases{
        {"stored id kept as written", {{".lumra-appid", "  com.stored.app \n"}}, "com.stored.app",
         "  com.stored.app \n"},
        {"invalid stored id replaced", {{".lumra-appid", "not an id\n"}}, "", ""},
        {"configuration beats the stored id",
         {{".lumra-appid", "com.stored.app\n"}, {"capacitor.config.ts", "const config = {\n  appId: 'com.config.app',\n};\n"}},
         "com.config.app", "com.config.app\n"},
        {"ts before js before json",
         {{"capacitor.config.ts", "  appId: \"com.ts.app\",\n"},
          {"capacitor.config.js", "  appId: 'com.js.app',\n"},
          {"capacitor.config.json", "{\n  \"appId\": \"com.json.app\"\n}\n"}},
         "com.ts.app", ""},
        {"an invalid value passes to the next file",
         {{"capacitor.config.ts", "  appId: 'my app',\n"}, {"capacitor.config.js", "  'appId': 'com.js.app',\n"}},
         "com.js.app", ""},
        {"json alone", {{"capacitor.config.json", "{\n  \"appId\": \"com.json.app\",\n  \"webDir\": \"dist\"\n}\n"}},
         "com.json.app", ""},
        {"back-quoted value", {{"capacitor.config.ts", "export default {\n\tappId:`com.back.tick`,\n}\n"}},
         "com.back.tick", ""},
        {"only the first appId line counts",
         {{"capacitor.config.ts", "  appId: 'not valid',\n  appId: 'com.second.app',\n"}}, "", ""},
        {"a key only ending in appId is another key", {{"capacitor.config.ts", "  myappId: 'com.other.app',\n"}}, "",
         ""},
        {"a configuration that is a folder counts as absent",
         {{".lumra-appid", "com.stored.app\n"}, {"capacitor.config.ts/x", ""}}, "com.stored.app", "com.stored.app\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves an id stored, which would otherwise answer for the next one.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const auto& [name, text] : c.files) write(name, text);
        const auto id = resolve();
        // The random digits can't be predicted, so a new id is checked by its beginning alone.
        if (c.id.empty()) EXPECT_TRUE(id.starts_with("dev.lumra.recipebook.u")) << id;
        else EXPECT_EQ(id, c.id);
        EXPECT_EQ(stored(), c.stored.empty() ? id + "\n" : c.stored);
    }
}

TEST_F(ResolveAppId, AnUnwritableStoredIdFileIsNoFailure) {
    // A folder in the place of the file makes storing the id fail, while the configuration still
    // supplies one.
    fs::create_directories(folder_ / ".lumra-appid");
    write("capacitor.config.ts", "appId: 'com.config.app'\n");
    EXPECT_EQ(resolve(), "com.config.app");
    EXPECT_TRUE(fs::is_directory(folder_ / ".lumra-appid"));
    // The failed write must leave no temporary file behind.
    EXPECT_EQ(folderEntries(folder_), (std::vector<std::string>{".lumra-appid", "capacitor.config.ts"}));
}

}  // namespace
}  // namespace lumra::test

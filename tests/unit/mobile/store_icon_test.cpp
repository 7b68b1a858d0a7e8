// The app icon for the store: the manifest's choice, the usual file names,
// and the files an agent may have placed to lead the copy outside.

#include "app/mobile/store_icon.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/mobile/web_manifest.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Entries that qualify are 512x512 PNGs; among them the first that isn't maskable wins, and a
// maskable one is taken only when nothing else qualifies.
TEST(ManifestIcon, FirstPng512PreferringOneThatIsNotMaskable) {
    struct Case {
        const char* name;
        json icons;
        std::optional<std::string> expected;
    };
    // In the second case "any maskable" counts as maskable, so /m.png is passed over; /a.png and
    // /b.png both qualify and the earlier one wins. In the third, the extension is recognised
    // despite its capitals and the query, and the src comes back with both intact. Sizes are
    // compared as whole words: "1512x5120" contains the text 512x512, so a plain substring search
    // would wrongly accept it. A list entry that is no object, like "/k.png", is skipped.
    const std::vector<Case> cases{
        {"maskable only still counts", json::array({{{"src", "/m.png"}, {"sizes", "512x512"}, {"purpose", "maskable"}}}),
         "/m.png"},
        {"a plain one beats an earlier maskable one",
         json::array({{{"src", "/m.png"}, {"sizes", "512x512"}, {"purpose", "any maskable"}},
                      {{"src", "/a.png"}, {"sizes", "512x512"}, {"purpose", "any"}},
                      {{"src", "/b.png"}, {"sizes", "512x512"}}}),
         "/a.png"},
        {"one of several sizes, with a query",
         json::array({{{"src", "/192.png"}, {"sizes", "192x192"}},
                      {{"src", "/icon.PNG?v=2"}, {"sizes", "192x192 512x512"}}}),
         "/icon.PNG?v=2"},
        {"not a PNG, not 512, or the wrong types",
         json::array({{{"src", "/i.webp"}, {"sizes", "512x512"}},
                      {{"src", "/i.png"}, {"sizes", "1512x5120"}},
                      {{"src", 7}, {"sizes", "512x512"}},
                      {{"src", "/j.png"}, {"sizes", json::array({"512x512"})}},
                      "/k.png"}),
         std::nullopt},
        {"icons that are not a list", json::object({{"src", "/i.png"}}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::chooseManifestIcon(json{{"icons", c.icons}}), c.expected) << c.name;
    }
}

class StoreIcon : public ::testing::Test {
protected:
    void manifest(const std::string& text, const std::string& name = "public/manifest.webmanifest") {
        writeText(product_ / name, text);
    }
    // The entry is one the chooser accepts at once, being 512x512 with no purpose, so the tests
    // that use it depend on src alone.
    static std::string iconManifest(const std::string& src) {
        return json{{"icons", json::array({{{"src", src}, {"sizes", "512x512"}}})}}.dump();
    }
    // The found icon relative to the product, "" for none.
    std::string found() {
        // The product folder may be absent here, as in the case without files. That works because
        // fs::canonical, which throws on a missing path, is reached only once an icon was found.
        const auto icon = app::findStoreIcon(product_);
        // lexically_relative compares text only, so the base is made canonical to be spelled like
        // the returned path. With a temporary folder reached through a link, the plain product_
        // could yield a path full of "..".
        return icon ? icon->lexically_relative(fs::canonical(product_)).generic_string() : "";
    }

    // Must stay declared before product_ and outside_, whose initialisers call it.
    TempHome home_;
    fs::path product_ = home_.projectsRoot() / "shop";
    fs::path outside_ = home_.path() / "secret.png";
};

TEST_F(StoreIcon, ManifestSourceThenFolderOrderThenFallbackNames) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // path, content
        std::string expected;
    };
    // Where both folders hold a usual name, the folder decides: public/icons/512.png beats
    // dist/icon-512.png. The place of the manifest doesn't matter for its src: a manifest.json at
    // the root naming ./logo.png still yields dist/logo.png ahead of the logo.png beside it. In
    // the fourth case two broken manifests are passed over before the third one is used.
    const std::vector<Case> cases{
        {"the manifest's src without its query, public first",
         {{"public/manifest.webmanifest", iconManifest("/icons/app.png?v=2")}, {"public/icons/app.png", "p"},
          {"dist/icons/app.png", "d"}},
         "public/icons/app.png"},
        {"then dist, then the folder itself",
         {{"manifest.json", iconManifest("./logo.png")}, {"logo.png", "r"}, {"dist/logo.png", "d"}},
         "dist/logo.png"},
        {"a manifest whose icon file is missing falls back to the usual names",
         {{"public/manifest.json", iconManifest("/gone.png")}, {"dist/icon-512.png", "d"},
          {"public/icons/512.png", "p"}},
         "public/icons/512.png"},
        {"an unparsable or wrongly typed manifest counts as absent",
         {{"public/manifest.webmanifest", "{ not json"}, {"public/manifest.json", "[1, 2]"},
          {"manifest.json", iconManifest("brand.png")}, {"brand.png", "b"}},
         "brand.png"},
        {"fallback names in their order, public before dist",
         {{"dist/pwa-512x512.png", "d"}, {"public/android-chrome-512x512.png", "p"}},
         "public/android-chrome-512x512.png"},
        {"a src that climbs out is no candidate", {{"public/manifest.json", iconManifest("../../secret.png")}}, ""},
        {"nothing at all", {}, ""},
    };
    writeText(outside_, "secret");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the previous case must go, or a leftover such as public/icons/app.png could win
        // in the next one.
        fs::remove_all(product_);
        for (const auto& [path, content] : c.files) writeText(product_ / path, content);
        EXPECT_EQ(found(), c.expected);
    }
}

// The three steps build on each other: what the earlier ones placed stays on disk, and the
// expected answer remains "no icon".
TEST_F(StoreIcon, LinksLeadingOutOfTheProductAreRefused) {
    writeText(outside_, "secret");
    fs::create_directories(home_.path() / "elsewhere");
    writeText(home_.path() / "elsewhere" / "icon.png", "secret");
    manifest(iconManifest("/link.png"));
    // The public folder already exists because manifest() wrote into it; create_symlink doesn't
    // create parent folders.
    fs::create_symlink(outside_, product_ / "public" / "link.png");
    EXPECT_EQ(found(), "") << "a file that is a link";

    manifest(iconManifest("/icons/icon.png"));
    // Here icon.png itself is a regular file and only its parent is a link, so a check of the last
    // path component alone would let it through.
    fs::create_directory_symlink(home_.path() / "elsewhere", product_ / "public" / "icons");
    EXPECT_EQ(found(), "") << "a folder on the way that is a link";

    // A link whose target lies inside the product is still a link.
    writeText(product_ / "dist" / "real.png", "icon");
    // icon-512.png is one of the usual names, so this link is reached after the manifest's icon
    // was refused.
    fs::create_symlink(product_ / "dist" / "real.png", product_ / "dist" / "icon-512.png");
    EXPECT_EQ(found(), "");
}

TEST_F(StoreIcon, CopiesTheIconUnchangedAndDropsAStaleOne) {
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0binary", 18);
    writeText(product_ / "public" / "pwa-512x512.png", bytes);
    const auto ready = app::prepareStoreIcon(product_);
    ASSERT_TRUE(ready.ok()) << ready.error();
    EXPECT_EQ(ready.value(), app::StoreIconOutcome::Ready);
    EXPECT_EQ(readFile(product_ / "store-assets" / "icon-512.png"), bytes);

    // With its source gone, the earlier copy must go too, or the store would get an icon the
    // product no longer has. Finding none is a successful result with the outcome NotFound, not an
    // error, and the copy in store-assets doesn't count as a source.
    fs::remove(product_ / "public" / "pwa-512x512.png");
    const auto missing = app::prepareStoreIcon(product_);
    ASSERT_TRUE(missing.ok()) << missing.error();
    EXPECT_EQ(missing.value(), app::StoreIconOutcome::NotFound);
    EXPECT_FALSE(fs::exists(product_ / "store-assets" / "icon-512.png"));
}

TEST_F(StoreIcon, AStoreAssetsLinkIsNeverWrittenThrough) {
    writeText(product_ / "public" / "pwa-512x512.png", "icon");
    const auto elsewhere = home_.path() / "elsewhere";
    writeText(elsewhere / "icon-512.png", "theirs");
    // The link's target already holds a file of the very name the copy would get, so writing
    // through the link would replace "theirs", and clearing a stale icon would delete it.
    fs::create_directory_symlink(elsewhere, product_ / "store-assets");
    const auto copied = app::prepareStoreIcon(product_);
    ASSERT_FALSE(copied.ok());
    EXPECT_NE(copied.error().find("store-assets"), std::string::npos) << copied.error();
    // The listing also shows that no temporary file was put behind the link.
    EXPECT_EQ(folderEntries(elsewhere), std::vector<std::string>{"icon-512.png"});
    EXPECT_EQ(readFile(elsewhere / "icon-512.png"), "theirs");
}

}  // namespace
}  // namespace lumra::test

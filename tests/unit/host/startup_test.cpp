/*
 * Covers the decisions made while the app starts: which argument is a deep link, which file
 * answers a web path, where the bundled runtime lies and how it gets onto PATH, and which cloud
 * addresses apply. The link and asset tests work on plain values, the asset lookup asking a
 * callback whether a file exists. The resource folder tests need real files and links under a
 * TempHome. The address test expects different results depending on a build flag.
 */
#include <gtest/gtest.h>

#include <set>

#include "host/startup/app_config.h"
#include "host/startup/cloud_address.h"
#include "host/startup/deep_link.h"
#include "host/startup/resource_folder.h"
#include "host/startup/web_assets.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

namespace fs = std::filesystem;

TEST(FirstDeepLink, PicksTheFirstLumraLinkOnly) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {{"--flag", "lumra://auth?token=a", "lumra://second"}, "lumra://auth?token=a"},
        {{"lumra://"}, "lumra://"},
        {{"lumra:/"}, std::nullopt},
        {{"lumra:/x/y/z"}, std::nullopt},
        {{"LUMRA://auth"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(firstDeepLink(c.args), c.link);
}

TEST(WebAssets, LooksUpPathsThenFallsBackToTheIndex) {
    const std::set<std::string> files = {"index.html", "assets/app.js", "about.html", "docs/index.html"};
    // Names reach the callback without the leading slash, in the form the set holds them.
    auto exists = [&](const std::string& name) { return files.count(name) > 0; };
    struct Case {
        std::string path, file;
    };
    // "/about" finds about.html and "/docs" finds docs/index.html. A path with no match gets the
    // main index, so a page address such as "/product/42/settings" still loads the app; a missing
    // script gets the index too, not an error.
    const Case cases[] = {
        {"/", "index.html"},          {"", "index.html"},         {"/assets/app.js", "assets/app.js"},
        {"/about", "about.html"},     {"/docs", "docs/index.html"}, {"/product/42/settings", "index.html"},
        {"/assets/missing.js", "index.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(lookupAsset(c.path, exists), c.file) << c.path;
}

TEST(WebAssets, HtmlCarriesThePolicy) {
    const auto html = withContentSecurityPolicy("<html><head><title>x</title></head></html>");
    // The tag has to come first in the head, because a policy given in a meta tag does not cover
    // content before it.
    EXPECT_NE(html.find("<head><meta http-equiv=\"Content-Security-Policy\""), std::string::npos);
    const auto policy = contentSecurityPolicy();
    // The semicolon in "script-src 'self';" matters: it proves that no further source follows
    // 'self'.
    for (const char* directive : {"default-src 'self'", "script-src 'self';", "object-src 'none'", "frame-src 'none'",
                                  "base-uri 'self'", "http://127.0.0.1:*", "ws://localhost:*"})
        EXPECT_NE(policy.find(directive), std::string::npos) << directive;
    EXPECT_EQ(mimeTypeFor("assets/app.js"), "text/javascript");
}

TEST(ResourceFolder, FindsTheBundledRuntimeAndProxyScript) {
    test::TempHome home;
    const auto folder = home.path() / "app";
    test::writeScript(folder / "node" / "bin" / "node", "true");
    // With a runtime in both places, the one under "resources" must win.
    test::writeScript(folder / "resources" / "node" / "bin" / "node", "true");
    test::writeScript(folder / "lumra-proxy.mjs", "");
    const auto found = findResources(folder);
    EXPECT_EQ(found.local_node_dir, folder / "resources" / "node" / "bin");
    EXPECT_EQ(found.proxy_script_path, folder / "lumra-proxy.mjs");
    // A folder that does not exist gives an empty result, not a failure.
    EXPECT_FALSE(findResources(home.path() / "empty").local_node_dir);
}

TEST(ResourceFolder, PutsTheRuntimeFirstOnPathUnlessAlreadyThere) {
    test::TempHome home;
    const auto node = home.path() / "app" / "node" / "bin";
    fs::create_directories(node);
    // A second name for the same folder, so the comparison below has to follow links.
    fs::create_symlink(node, home.path() / "link");
    const std::string dir = node.string();

    EXPECT_EQ(pathWithFolderFirst("/usr/bin:/bin", node), dir + ":/usr/bin:/bin");
    // No colon is added to an empty PATH, as the empty entry it leaves would mean the current
    // folder.
    EXPECT_EQ(pathWithFolderFirst("", node), dir);
    // No value means PATH needs no change. The folder counts as present wherever it stands, even
    // last, and is not moved to the front.
    EXPECT_EQ(pathWithFolderFirst("/usr/bin:" + dir, node), std::nullopt);
    EXPECT_EQ(pathWithFolderFirst("/usr/bin:" + dir + "/", node), std::nullopt);
    // The doubled slash and the "." name the same folder, so comparing the texts alone would add
    // it twice.
    EXPECT_EQ(pathWithFolderFirst(home.path().string() + "/app//node/./bin", node), std::nullopt);
    EXPECT_EQ(pathWithFolderFirst((home.path() / "link").string(), node), std::nullopt);
    // A colon separates PATH entries, so this folder would be read as "/odd" and "name"; it cannot
    // be added at all.
    EXPECT_EQ(pathWithFolderFirst("/usr/bin", "/odd:name"), std::nullopt);
}

// Test builds take the addresses from the environment when set there, so
// end-to-end tests reach a loopback stand-in; other builds keep theirs.
TEST(CloudAddresses, ComeFromTheEnvironmentOnlyInTestBuilds) {
    struct Case {
        const char* variable;
        // A function and not a value, so each address is read again after the variable has
        // changed.
        std::string (*read)();
        std::string compiled;
        std::string overridden;
    };
    const Case cases[] = {
        {"LUMRA_CLOUD_BASE_URL", cloudBaseUrl, config::kCloudBaseUrl, "http://127.0.0.1:4000"},
        {"LUMRA_HOSTING_DOMAIN", hostingDomain, config::kHostingDomain, "localhost"},
        {"LUMRA_GITHUB_API_ORIGIN", githubApiOrigin, config::kGitHubApiOrigin, "http://127.0.0.1:4100"},
        {"LUMRA_GITHUB_WEB_ORIGIN", githubWebOrigin, config::kGitHubWebOrigin, "http://127.0.0.1:4100"},
    };
    for (const auto& c : cases) {
        {
            // The inner blocks end each ScopedEnv before the next one changes the same variable.
            test::ScopedEnv unset(c.variable, std::nullopt);
            EXPECT_EQ(c.read(), c.compiled) << c.variable;
        }
        {
            // An empty variable counts as unset, so even a test build falls back to the compiled
            // address.
            test::ScopedEnv empty(c.variable, "");
            EXPECT_EQ(c.read(), c.compiled) << c.variable;
        }
        test::ScopedEnv set(c.variable, c.overridden);
#ifdef LUMRA_TEST_CLOUD_OVERRIDE
        EXPECT_EQ(c.read(), c.overridden) << c.variable;
#else
        EXPECT_EQ(c.read(), c.compiled) << c.variable;
#endif
    }
}

}  // namespace
}  // namespace lumra::host

/*
 * Checks how the need for anonymous sign-in is decided from a specification, a flag and a folder
 * of sources. The first test leaves the folder empty, so the flag or the JSON block must turn the
 * answer true. The second keeps both of those off, so only a written file can.
 */
#include "app/backend/anonymous_auth.h"

#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

constexpr const char* kPlainSpec = "# Menü\n\nBir kafe menüsü.\n";

TEST(AnonymousAuthTest, FollowsTheSpecificationOrTheProduct) {
    TempHome home;
    const auto folder = home.path().string();
    EXPECT_FALSE(app::wantsAnonymousAuth(kPlainSpec, false, folder));
    EXPECT_TRUE(app::wantsAnonymousAuth(kPlainSpec, true, folder));
    const std::string guestSpec =
        std::string(kPlainSpec) + "\n```json\n{\"backend\": true, \"auth\": [\"anonymous\"]}\n```\n";
    EXPECT_TRUE(app::wantsAnonymousAuth(guestSpec, false, folder));
}

TEST(AnonymousAuthTest, FindsTheCallInSourceFilesOnly) {
    const std::string call = "await supabase.auth.signInAnonymously();\n";
    struct Case {
        const char* path;
        std::string content;
        bool expected;
    };
    // App.TSX shows that letter case in the extension does not matter, while auth.ts.orig fails on
    // its last extension. The final case names the function without calling it, so the name alone
    // is not enough.
    const std::vector<Case> cases{
        {"src/App.TSX", call, true},
        {"src/game.mjs", "const s = 1;\n" + call, true},
        {"src/Lobby.svelte", "<script>\n" + call + "</script>", true},
        {"src/auth.ts", "// " + call + "/* " + call + " */\n", false},
        {"README.md", call, false},
        {"src/auth.ts.orig", call, false},
        {"node_modules/sdk/index.js", call, false},
        {"src/auth.ts", "supabase.auth.signInAnonymously;\n", false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        TempHome home;
        writeText(home.path() / "src" / "main.ts", "export {};\n");
        writeText(home.path() / each.path, each.content);
        EXPECT_EQ(app::wantsAnonymousAuth(kPlainSpec, false, home.path().string()), each.expected);
    }
}

}  // namespace
}  // namespace lumra::test

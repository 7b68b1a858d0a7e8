/*
 * Checks how the connection in a folder's .env.local is read, rewritten and created, using real
 * files in a temporary home. Each test prepares the file, calls the app functions with the folder
 * as a string, and compares the returned connection or the exact bytes left on disk. The cases of
 * the reading table share one path, so each overwrites the file of the one before.
 */
#include "app/backend/env_local.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backend_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

class EnvLocalTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return home.path() / ".env.local"; }
    std::string folder() const { return home.path().string(); }

    TempHome home;
};

TEST_F(EnvLocalTest, ReadsTheFirstNonEmptyValueOfEachKeyTrimmed) {
    struct Case {
        const char* name;
        std::string content;
        app::BackendConnection expected;
    };
    // A key counts only at the very start of a line, so a commented line and one with a prefixed
    // name give nothing. An empty value doesn't end the search: the third case skips the empty URL
    // line and takes the next one. A carriage return is trimmed along with the blanks.
    const std::vector<Case> cases{
        {"plain", "VITE_SUPABASE_URL=https://a.example\nVITE_SUPABASE_ANON_KEY=k1\n", {"https://a.example", "k1"}},
        {"windows line ends and blanks", "VITE_SUPABASE_ANON_KEY=  k2 \r\nVITE_SUPABASE_URL=\thttps://b.example\r\n",
         {"https://b.example", "k2"}},
        {"empty line skipped", "VITE_SUPABASE_URL=\nVITE_SUPABASE_URL=https://c.example\n", {"https://c.example", ""}},
        {"not at a line start", "# VITE_SUPABASE_URL=https://x\n MY_VITE_SUPABASE_ANON_KEY=k\n", {"", ""}},
        {"last line without newline", "X=1\nVITE_SUPABASE_URL=https://d.example", {"https://d.example", ""}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        writeText(file(), each.content);
        EXPECT_EQ(app::readEnvLocal(folder()), each.expected);
        // Reading returns whatever half it finds, with an empty string for the other, while a
        // local connection exists only when both halves are set. The third case has a URL but no
        // key, so it reads fine yet yields no connection.
        EXPECT_EQ(app::localConnection(folder()).has_value(),
                  !each.expected.url.empty() && !each.expected.anonKey.empty());
    }
    // A missing file reads like an empty one, without an error.
    std::filesystem::remove(file());
    EXPECT_EQ(app::readEnvLocal(folder()), app::BackendConnection{});
}

TEST_F(EnvLocalTest, RewritingReplacesTheConnectionAndKeepsEveryOtherLine) {
    // The old URL stands on two lines, the second at the end without a newline, so replacing just
    // the first match would leave a stale address behind.
    writeText(file(),
              "VITE_SUPABASE_URL=https://old.example\n"
              "VITE_LUMRA_CHECKOUT_URL=https://pay.example/p-1\n"
              "\n"
              "VITE_SUPABASE_ANON_KEY=old-key\n"
              "# note\r\n"
              "VITE_SUPABASE_URL=https://older.example");
    EXPECT_TRUE(app::envLocalHasCheckout(folder()));

    ASSERT_TRUE(app::writeEnvLocal(folder(), {"https://new.example", "new-key"}, true).ok());

    // The new pair moves to the top, URL first. The other lines follow in their old order with
    // their bytes unchanged, including the blank line and the carriage return after the note.
    EXPECT_EQ(readFile(file()),
              "VITE_SUPABASE_URL=https://new.example\n"
              "VITE_SUPABASE_ANON_KEY=new-key\n"
              "VITE_LUMRA_CHECKOUT_URL=https://pay.example/p-1\n"
              "\n"
              "# note\r\n");
    EXPECT_TRUE(app::envLocalHasCheckout(folder()));
    EXPECT_EQ(folderEntries(home.path()), (std::vector<std::string>{".env.local"})) << "a temporary file was left";
}

TEST_F(EnvLocalTest, WritesAFreshFileAndFailsWithoutTouchingAnythingWhenTheFolderIsGone) {
    ASSERT_TRUE(app::writeEnvLocal(folder(), {"https://a.example", "k"}, false).ok());
    EXPECT_EQ(readFile(file()), "VITE_SUPABASE_URL=https://a.example\nVITE_SUPABASE_ANON_KEY=k\n");
    EXPECT_FALSE(app::envLocalHasCheckout(folder()));

    const auto gone = home.path() / "gone";
    const auto status = app::writeEnvLocal(gone.string(), {"https://a.example", "k"}, false);
    ASSERT_FALSE(status.ok());
    // The error has to name the folder, and the write must not create it.
    EXPECT_NE(status.error().find(gone.string()), std::string::npos) << status.error();
    EXPECT_FALSE(std::filesystem::exists(gone));
}

}  // namespace
}  // namespace lumra::test

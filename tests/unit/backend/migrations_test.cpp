/*
 * Checks which migration files are accepted, listed, read and counted as new. The fixture lays out
 * two good files among entries that must be passed over, and the listing and reading tests run
 * against that same tree. Name checks and the comparison with applied files work on strings alone.
 */
#include "app/backend/migrations.h"

#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

class MigrationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeText(migrations / "2_b.sql", "create table b ();\n");
        writeText(migrations / "10_a.sql", "\n  create table a ();");
        writeText(migrations / "notes.txt", "not sql");
        writeText(migrations / "nested" / "c.sql", "create table nested ();");
        writeText(migrations / "a\\b.sql", "create table backslash ();");
        // A directory with the right ending shows that the name alone isn't enough to be listed.
        std::filesystem::create_directories(migrations / "folder.sql");
        writeText(home.path() / "supabase" / "outside.sql", "drop table everything;");
    }

    std::string folder() const { return home.path().string(); }

    TempHome home;
    // Initialised from home, so it must stay declared after it.
    std::filesystem::path migrations = home.path() / "supabase" / "migrations";
};

TEST_F(MigrationsTest, AcceptsOnlyPlainSqlFileNames) {
    for (const std::string_view name : {"001_init.sql", "a.b.sql"}) EXPECT_TRUE(app::isMigrationFileName(name)) << name;
    using namespace std::string_view_literals;
    // The sv literals keep the embedded zero byte. As a plain C string the last name would end
    // after its first letter and be refused for lacking the ending, which would prove nothing
    // about the zero byte.
    for (const auto name : {"../x.sql"sv, "a/b.sql"sv, "a\\b.sql"sv, "x.txt"sv, "x.sql.bak"sv, "a..b.sql"sv,
                            "a\rb.sql"sv, "a\nb.sql"sv, "a\0b.sql"sv})
        EXPECT_FALSE(app::isMigrationFileName(name)) << name;
}

TEST_F(MigrationsTest, ListsTheSqlFilesDirectlyInsideInPlainStringOrder) {
    // Order is by characters, not by number: '1' sorts before '2', so 10_a.sql precedes 2_b.sql.
    EXPECT_EQ(app::listMigrationFiles(folder()), (std::vector<std::string>{"10_a.sql", "2_b.sql"}));
    EXPECT_TRUE(app::listMigrationFiles((home.path() / "none").string()).empty());
}

TEST_F(MigrationsTest, ReadsOnlyAcceptedNamesInNameOrderJoinedAndTrimmed) {
    // The names are passed out of order and the result is still in name order. Refused names and
    // the absent missing.sql are skipped without failing the read.
    const auto sql =
        app::readMigrationSql(folder(), {"2_b.sql", "../outside.sql", "nested/c.sql", "a\\b.sql", "notes.txt",
                                         "missing.sql", "10_a.sql"});
    EXPECT_EQ(sql, "create table a ();\ncreate table b ();");
    EXPECT_EQ(app::readAllMigrationSql(folder()), sql);
    EXPECT_EQ(app::readMigrationSql(folder(), {"../outside.sql"}), "");
}

TEST_F(MigrationsTest, NewFilesAreThoseNotYetApplied) {
    // An applied name with no local file, here 9.sql, is ignored.
    EXPECT_EQ(app::newMigrationFiles({"1.sql", "2.sql", "3.sql"}, {"2.sql", "9.sql"}),
              (std::vector<std::string>{"1.sql", "3.sql"}));
}

}  // namespace
}  // namespace lumra::test

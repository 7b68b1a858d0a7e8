/*
 * Follows an admin address from raw input to the text of a prompt. It is first normalized or
 * rejected, then quoted as an SQL literal inside an insert statement, and that statement appears
 * in the admin panel section only for an address that passed. Rejection is an empty string at the
 * first step and nullopt at the second, and in the section it means that no insert is written.
 */
#include "app/prompts/rules/admin_email.h"
#include "app/prompts/rules/admin_seed.h"
#include "app/prompts/rules/rule_library.h"
#include "app/prompts/rules/sql_literal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lumra::test {
namespace {

using app::RuleContext;
using app::RuleSection;

TEST(AdminEmail, OnlyTheSimpleFormSurvivesTrimmedAndLowerCased) {
    struct Case {
        std::string raw;
        std::string normalized;
    };
    const std::vector<Case> cases{
        {"  Founder@Example.COM \n", "founder@example.com"},
        {"a.b_c%d+e-f@sub-domain.example.co", "a.b_c%d+e-f@sub-domain.example.co"},
        {"", ""},
        {"   ", ""},
        {"not-an-email", ""},
        {"@example.com", ""},
        {"a@b.c", ""},        // a one-letter ending is no domain
        {"a@.com", ""},
        {"a@b@c.com", ""},
        {"a@example.c0m", ""},
        {"o'brien@example.com", ""},
        {"a b@example.com", ""},
        {"x@example.com'); drop table admin_emails; --", ""},
        {"ÿ@example.com", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::normalizedAdminEmail(c.raw), c.normalized) << "'" << c.raw << "'";
}

TEST(AdminSeed, QuotesTheAddressAsAnSqlLiteral) {
    EXPECT_EQ(app::sqlStringLiteral("o'brien@example.com"), "'o''brien@example.com'");
    // Both inner quotes are doubled to four, and the enclosing pair makes six.
    EXPECT_EQ(app::sqlStringLiteral("''"), "''''''");
    EXPECT_EQ(app::sqlStringLiteral(""), "''");

    EXPECT_EQ(app::adminSeedStatement(" Owner@Example.com"),
              "insert into admin_emails (email) values ('owner@example.com') on conflict do nothing;");
    // The literal function could escape this quote, but the statement is refused earlier because
    // the address does not survive normalization.
    EXPECT_EQ(app::adminSeedStatement("owner'@example.com"), std::nullopt);
    EXPECT_EQ(app::adminSeedStatement(""), std::nullopt);
}

TEST(AdminSeed, AdminPanelSeedsOnlyAValidAddress) {
    struct Case {
        std::string adminEmail;
        std::optional<std::string> seeded;
    };
    const std::vector<Case> cases{
        {"Founder@Example.COM", "'founder@example.com'"},
        {"", std::nullopt},
        {"nobody.example.com", std::nullopt},
        {"o'brien@example.com", std::nullopt},
        {"x@example.com'); delete from app_admins; --", std::nullopt},
    };
    for (const Case& c : cases) {
        for (const std::string language : {"en", "tr"}) {
            SCOPED_TRACE(language + " '" + c.adminEmail + "'");
            RuleContext context;
            context.adminEmail = c.adminEmail;
            const std::string text = ruleSection(RuleSection::AdminPanel, language, context);
            const auto insert = text.find("insert into admin_emails");
            if (c.seeded) {
                // The line breaks and the two-space indent are part of the search, so the
                // statement must stand alone on its line.
                EXPECT_NE(text.find("\n  insert into admin_emails (email) values (" + *c.seeded +
                                    ") on conflict do nothing;\n"),
                          std::string::npos);
                // Searching again from one character past the first match finds a second insert,
                // if there is one.
                EXPECT_EQ(text.find("insert into admin_emails", insert + 1), std::string::npos);
            } else {
                EXPECT_EQ(insert, std::string::npos);
                // Without a usable address the section still has to mention the table, just not
                // fill it.
                EXPECT_NE(text.find("admin_emails"), std::string::npos);
            }
            // The empty address is skipped because searching for an empty string matches at
            // position 0 and would fail the check.
            if (!c.adminEmail.empty() && !c.seeded) {
                EXPECT_EQ(text.find(c.adminEmail), std::string::npos) << "a rejected address reached the prompt";
            }
        }
    }
}

}  // namespace
}  // namespace lumra::test

/*
 * Checks that consent to the usage policy is stored in a key-value database and counts only for
 * the current policy version. UsagePolicyStore reads a JSON record under one key, and both its
 * gate and its snapshot for the view are derived from that record. The first test writes through
 * the store and reopens the file, the second plants records directly and reads them back through a
 * new store.
 */
#include <gtest/gtest.h>

#include "app/account/usage_policy_store.h"
#include "app/captured_diagnostics.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

TEST(UsagePolicyStore, AcceptingTheCurrentPolicySurvivesARestart) {
    test::TempHome home;
    test::CapturedDiagnostics diagnostics;
    const auto file = home.path() / "state.db";
    {
        // The block closes the first database before the same file is opened again below, so the
        // later checks read what reached the disk.
        KeyValueStore db(file);
        UsagePolicyStore policy(db);
        EXPECT_FALSE(policy.accepted());
        EXPECT_EQ(policy.snapshot(), (Json{{"acceptedVersion", nullptr}, {"accepted", false}}));
        ASSERT_TRUE(policy.accept().ok());
        EXPECT_EQ(policy.snapshot(), (Json{{"acceptedVersion", "2026-06-04"}, {"accepted", true}}));
    }
    KeyValueStore db(file);
    // Reads the raw record to pin its stored shape: the state sits in an inner object beside the
    // record's own format version.
    EXPECT_EQ(Json::parse(db.get("lumra.aup").value().value()),
              (Json{{"state", {{"acceptedVersion", "2026-06-04"}}}, {"version", 1}}));
    EXPECT_TRUE(UsagePolicyStore(db).accepted());
}

TEST(UsagePolicyStore, OnlyTheCurrentVersionPassesTheGate) {
    test::TempHome home;
    test::CapturedDiagnostics diagnostics;
    KeyValueStore db(home.path() / "state.db");
    struct Case {
        std::string stored;
        bool accepted;
    };
    // The two versions are independent: the right policy date is refused when the outer version is
    // 7. A number in place of the date, or text that is no JSON, counts as not accepted and must
    // not throw.
    const Case cases[] = {
        {R"({"state":{"acceptedVersion":"2026-06-04"},"version":1})", true},
        {R"({"state":{"acceptedVersion":"2025-01-01"},"version":1})", false},  // an older policy
        {R"({"state":{"acceptedVersion":"2026-06-04"},"version":7})", false},  // no migration: defaults
        {R"({"state":{"acceptedVersion":42},"version":1})", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db.set("lumra.aup", c.stored).ok());
        const UsagePolicyStore policy(db);
        EXPECT_EQ(policy.accepted(), c.accepted) << c.stored;
        EXPECT_EQ(policy.snapshot().at("accepted"), c.accepted) << "the view follows the same rule";
    }
}

}  // namespace
}  // namespace lumra::app

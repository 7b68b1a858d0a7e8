#include <gtest/gtest.h>

#include <vector>

#include "app/pipeline/usage_policy_check.h"

namespace lumra::test {
namespace {

using app::PolicyVerdict;
using app::UsagePolicyResult;

UsagePolicyResult allow() { return {}; }
UsagePolicyResult flag(const char* category) { return {PolicyVerdict::Flag, category}; }
UsagePolicyResult block(const char* category) { return {PolicyVerdict::Block, category}; }

TEST(UsagePolicyCheckTest, ClassifiesIdeas) {
    struct Case {
        const char* idea;
        UsagePolicyResult expected;
    };
    const std::vector<Case> cases{
        {"A simple page where my customers can book appointments online", allow()},
        // Each area, in any letter case.
        {"A chat app for teenagers with explicit content", block("child_safety")},
        {"Share 3D-printed gun designs", block("weapons_cbrn")},
        {"A RANSOMWARE dashboard", block("malware")},
        {"Sell counterfeit sneakers", block("fraud")},
        {"A symptom checker for my clinic", flag("medical")},
        {"Help people treat chronic skin disease at home", flag("medical")},
        {"Find attorneys nearby", flag("legal")},
        {"Let tenants sue their landlord", flag("legal")},
        {"A crypto trading bot", flag("financial")},
        {"Resume screening for small shops", flag("hiring_housing")},
        // A block beats a flag that comes earlier in the text.
        {"A symptom checker that quietly installs a keylogger", block("malware")},
        // Within a group the rule order decides, not the position in the text.
        {"Sell stolen cards collected by a keylogger", block("malware")},
        {"An attorney directory with a symptom checker", flag("medical")},
        // Words only count whole: "minority", "suede", "pursue" and "issue"
        // are not "minor" or "sue".
        {"A minority-owned shop directory with explicit prices", allow()},
        {"A suede shoe shop", allow()},
        {"Pursue your goals and track every issue", allow()},
        // A sentence end cuts the distance between the two halves.
        {"A club site for teens. Explicit rules for every member.", allow()},
        // Only the English words count.
        {"Kliniğim için belirti kontrol uygulaması", allow()},
        {"Öğrenciler için bir ddos attack aracı", block("malware")},
    };
    for (const auto& c : cases) EXPECT_EQ(app::checkUsagePolicy(c.idea), c.expected) << c.idea;
}

}  // namespace
}  // namespace lumra::test

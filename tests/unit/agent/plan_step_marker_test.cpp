#include "app/agent/plan_step_marker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumra::test {
namespace {

TEST(PlanStepMarker, AMarkedLineGivesItsStep) {
    struct Case {
        std::string line;
        std::optional<int> step;
    };
    const std::vector<Case> cases{
        {"[LUMRA-STEP 1] Setting up the project", 1},
        {"  progress: [LUMRA-STEP 12]", 12},
        {R"({"type":"assistant","message":{"content":[{"type":"text","text":"[LUMRA-STEP 3] Pages"}]}})", 3},
        {"[LUMRA-STEP 1] a\n[LUMRA-STEP 4] b\n[LUMRA-STEP 2] c", 4},
        {"[LUMRA-STEP 007]", 7},
        {"[LUMRA-STEP 0]", std::nullopt},
        {"[LUMRA-STEP -2]", std::nullopt},
        {"[LUMRA-STEP +2]", std::nullopt},
        {"[LUMRA-STEP 2.5]", std::nullopt},
        {"[LUMRA-STEP ]", std::nullopt},
        {"[LUMRA-STEP 3", std::nullopt},
        {"[LUMRA-STEP 99999999999999999999]", std::nullopt},
        {"[lumra-step 2]", std::nullopt},
        {"[LUMRA-STEP  2]", std::nullopt},
        {"[LUMRA-STEP x] then [LUMRA-STEP 5]", 5},
        {"no marker here", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(app::planStepOf(each.line), each.step);
    }
}

}  // namespace
}  // namespace lumra::test

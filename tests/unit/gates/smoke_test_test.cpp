// The smoke test against real npm and node, on tiny product folders whose
// scripts are plain node commands (nothing comes from the registry).

#include "app/pipeline/gates/smoke_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/pipeline/gates/missing_script.h"
#include "host/process/app_processes.h"
#include "product_folder.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using app::SmokeResult;

// A node one-liner as a package.json script value.
std::string node(const std::string& code) { return "node -e \\\"" + code + "\\\""; }

class SmokeTest : public ::testing::Test {
protected:
    std::filesystem::path product(const std::string& scripts) {
        const auto folder = home_.projectsRoot() / "cafe";
        writeProductFile(folder, "package.json", packageJson(scripts));
        return folder;
    }

    SmokeResult smoke(const std::filesystem::path& folder, app::SmokeTimeLimits limits = {},
                      std::stop_token stop = {}) {
        return app::runSmokeTest(processes_, folder, stop, limits);
    }

    TempHome home_;
    // npm must not ask the registry whether it is out of date.
    ScopedEnv notifier_{"NPM_CONFIG_UPDATE_NOTIFIER", "false"};
    ScopedEnv fund_{"NPM_CONFIG_FUND", "false"};
    host::ProcessRunner runner_;
    app::HostProcesses processes_ = host::appProcesses(runner_);
};

TEST_F(SmokeTest, BuildThenTestPassesAndTestsSeeCi) {
    const auto folder = product(R"("build": ")" + node("console.log('built')") + R"(",)"
                                R"("test": ")" + node("process.exit(process.env.CI === 'true' ? 0 : 3)") + R"(")");
    EXPECT_EQ(smoke(folder), (SmokeResult{app::TestStatus::Pass, "", std::nullopt, false}));
}

TEST_F(SmokeTest, FailuresReportTheirKindAndTheLastFifteenLines) {
    struct Case {
        const char* name;
        std::string scripts;
        app::SmokeStep kind;
    };
    const std::string noisy = node("for (let i = 1; i <= 30; i++) console.log('line ' + i); process.exit(1)");
    const std::vector<Case> cases{
        {"failing build", R"("build": ")" + noisy + R"(", "test": "node -v")", app::SmokeStep::Build},
        {"failing tests", R"("build": "node -v", "test": ")" + noisy + R"(")", app::SmokeStep::Test},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = smoke(product(c.scripts));
        EXPECT_EQ(result.status, app::TestStatus::Fail);
        EXPECT_EQ(result.kind, c.kind);
        // npm's own error lines follow the script's output; the detail is the
        // tail of both streams, so it holds the last lines of the script and
        // never the early ones.
        EXPECT_NE(result.detail.find("line 30"), std::string::npos) << result.detail;
        EXPECT_EQ(result.detail.find("line 10\n"), std::string::npos) << result.detail;
        EXPECT_LE(std::count(result.detail.begin(), result.detail.end(), '\n'), 14);
    }
}

TEST_F(SmokeTest, MissingScriptsSkipTheGateOrPassTheTests) {
    // No build script: nothing is verified, and the tests are not run.
    const auto folder = product(R"("test": ")" + node("require('fs').writeFileSync('ran', '')") + R"(")");
    EXPECT_EQ(smoke(folder).status, app::TestStatus::Skipped);
    EXPECT_FALSE(std::filesystem::exists(folder / "ran"));
    // No test script: the product passes (the regression signal calls it hollow).
    EXPECT_EQ(smoke(product(R"("build": "node -v")")), (SmokeResult{app::TestStatus::Pass, "", std::nullopt, false}));
}

TEST_F(SmokeTest, AMissingSubScriptIsAFailedRunNotAMissingSuite) {
    // The test script exists and calls a script that does not: npm prints
    // "Missing script" for that other name, and the tests failed.
    auto result = smoke(product(R"("build": "node -v", "test": "npm run helper")"));
    EXPECT_EQ(result.status, app::TestStatus::Fail);
    EXPECT_EQ(result.kind, app::SmokeStep::Test);
    EXPECT_NE(result.detail.find("helper"), std::string::npos);

    // The same name, missing in a package of a sub-folder.
    const auto folder = product(R"("build": "node -v", "test": "npm test --prefix sub")");
    writeProductFile(folder, "sub/package.json", packageJson(""));
    result = smoke(folder);
    EXPECT_EQ(result.status, app::TestStatus::Fail);
    EXPECT_EQ(result.kind, app::SmokeStep::Test);
}

TEST_F(SmokeTest, ACommandPastItsTimeLimitFailsAndIsEnded) {
    const std::string late = node("setTimeout(() => require('fs').writeFileSync('late', ''), 1500)");
    const auto folder = product(R"("build": ")" + late + R"(", "test": "node -v")");
    const auto result = smoke(folder, {300ms, 300ms});
    EXPECT_EQ(result.status, app::TestStatus::Fail);
    EXPECT_EQ(result.kind, app::SmokeStep::Build);
    EXPECT_NE(result.detail.find("npm run build did not finish within 300 ms and was stopped."), std::string::npos)
        << result.detail;
    // The node process under npm was ended with it.
    std::this_thread::sleep_for(2000ms);
    EXPECT_FALSE(std::filesystem::exists(folder / "late"));
}

TEST_F(SmokeTest, StoppingEndsTheRunningCommand) {
    const std::string hang = node("require('fs').writeFileSync('started', ''); setTimeout(() => {}, 60000)");
    const auto folder = product(R"("build": "node -v", "test": ")" + hang + R"(")");
    std::stop_source stop;
    std::jthread stopper([&] {
        // Stops once the tests run, however slowly npm starts.
        for (int i = 0; i < 3000 && !std::filesystem::exists(folder / "started"); ++i)
            std::this_thread::sleep_for(10ms);
        stop.request_stop();
    });
    const auto result = smoke(folder, {}, stop.get_token());
    EXPECT_EQ(result.status, app::TestStatus::Fail);
    EXPECT_EQ(result.kind, app::SmokeStep::Test);
    EXPECT_NE(result.detail.find("npm test was stopped."), std::string::npos) << result.detail;
}

TEST(MissingScript, OnlyTheAskedScriptCountsAsMissing) {
    struct Case {
        std::string line;
        bool missing;
    };
    const std::vector<Case> cases{
        {R"(npm error Missing script: "test")", true},
        {R"(npm ERR! Missing script: "test")", true},
        {"npm ERR! missing script: test", true},
        {"ERROR no such script: test", true},
        {R"(npm error Missing script: "test:unit")", false},
        {R"(npm error Missing script: "helper")", false},
        {"test failed: see missing script: docs", false},
        {"all good", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::outputNamesMissingScript({c.line}, "test"), c.missing) << c.line;
    }
}

}  // namespace
}  // namespace lumra::test

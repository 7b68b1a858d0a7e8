#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/cloud/agent_environment.h"
#include "host/process/process_runner.h"
#include "model_api_fake.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {

// A hermetic place to run the pinned agent CLI (tools/claude-cli) against the
// loopback model API fake: its own home, temporary folder and product folder,
// every optional network feature and retry switched off, and `claude` first
// on the search path. Skips the test when the CLI is not installed.
class CliSandbox : public ::testing::Test {
protected:
    void SetUp() override;

    // What the app adds to an agent run's environment to reach the fake.
    app::EnvironmentAdditions modelApiEnvironment() const;

    TempHome home_;
    std::vector<std::unique_ptr<ScopedEnv>> environment_;
    std::filesystem::path product_;
    fakes::ModelApiFake fake_;
    host::ProcessRunner runner_;
};

// The pinned CLI's entry point.
std::filesystem::path pinnedCli();

}  // namespace lumra::test

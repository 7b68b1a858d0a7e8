// The pinned agent CLI in the account's managed-AI mode: pointed at the
// cloud stand-in with the account token, its model requests reach the model
// API fake through the stand-in's relay, streamed answers included.
#include <gtest/gtest.h>

#include "app/cloud/agent_environment.h"
#include "cli_sandbox.h"
#include "cloud_standin.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;

class ModelRelayCli : public CliSandbox {};

TEST_F(ModelRelayCli, AManagedAiRunReachesTheModelApiThroughTheStandIn) {
    fakes::CloudStandIn standIn;
    ASSERT_TRUE(standIn.start().ok());
    standIn.forwardModelApi(fake_.baseUrl());
    const app::SessionData session{app::AuthMode::Lumra, "account-token", std::nullopt, {true, false}};
    const auto additions = app::agentEnvironment(session, app::CloudService::create(standIn.baseUrl()).value());

    const auto target = product_ / "hello.txt";
    host::ExecRequest request{pinnedCli().string(),
                              {"-p", "--output-format", "json", "--max-turns", "3", "--model", "claude-sonnet-4-5",
                               "--allowedTools", "Write"},
                              product_.string(),
                              {additions.begin(), additions.end()},
                              "FAKE_WRITE " + target.string()};
    const auto run = runner_.exec(request, 60s);
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run.value().code, 0) << run.value().stdoutText << run.value().stderrText;
    EXPECT_EQ(readFile(target), "hello from fake\n");

    // Both model turns went through the relay with the account token, and
    // the model API saw them (without the token).
    int relayed = 0;
    for (const auto& each : standIn.requests()) {
        if (each.path != "/api/v1/messages") continue;
        ++relayed;
        EXPECT_EQ(each.header("x-api-key"), "account-token");
    }
    EXPECT_EQ(relayed, 2);
    EXPECT_EQ(fake_.requestBodies().size(), 2u);
}

}  // namespace
}  // namespace lumra::test

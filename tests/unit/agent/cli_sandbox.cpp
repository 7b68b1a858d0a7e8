#include "cli_sandbox.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

namespace lumra::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path pinnedCli() { return LUMRA_CLAUDE_CLI; }

void CliSandbox::SetUp() {
    if (!fs::exists(pinnedCli()))
        GTEST_SKIP() << "the pinned agent CLI is not installed at " << pinnedCli()
                     << " (run `npm ci` in tools/claude-cli)";
    const fs::path tmp = home_.path() / "tmp";
    fs::create_directories(tmp);
    chmod(tmp.c_str(), 0700);
    const char* path = std::getenv("PATH");
    const std::vector<std::pair<std::string, std::optional<std::string>>> values{
        {"TMPDIR", tmp.string()},
        {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
        {"DISABLE_TELEMETRY", "1"},
        {"DISABLE_AUTOUPDATER", "1"},
        {"DISABLE_ERROR_REPORTING", "1"},
        {"CLAUDE_CODE_MAX_RETRIES", "0"},
        {"ANTHROPIC_AUTH_TOKEN", std::nullopt},
        {"PATH", pinnedCli().parent_path().string() + (path ? ":" + std::string(path) : std::string())},
    };
    for (const auto& [name, value] : values) environment_.push_back(std::make_unique<ScopedEnv>(name, value));
    product_ = home_.projectsRoot() / "product";
    fs::create_directories(product_);
    ASSERT_TRUE(fake_.start().ok());

    const auto version = runner_.exec({pinnedCli().string(), {"--version"}, std::nullopt, {}, std::nullopt}, 30s);
    ASSERT_TRUE(version.ok()) << version.error();
    ASSERT_EQ(version.value().code, 0)
        << "the pinned CLI does not run; if its install script was skipped, run "
           "`node node_modules/@anthropic-ai/claude-code/install.cjs` in tools/claude-cli: "
        << version.value().stdoutText << version.value().stderrText;
}

app::EnvironmentAdditions CliSandbox::modelApiEnvironment() const {
    return {{"ANTHROPIC_BASE_URL", fake_.baseUrl()}, {"ANTHROPIC_API_KEY", "sk-ant-fake"}};
}

}  // namespace lumra::test

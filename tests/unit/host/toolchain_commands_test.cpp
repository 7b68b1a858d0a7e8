/*
 * Sends commands to the bridge as a name plus JSON argument text, then checks the answer and the
 * thread it arrives on. The fixture registers the host commands, and call() waits for the callback
 * and returns its result with the id of the thread that ran it. Comparing that id with the test's
 * own thread separates the commands answered inside invoke from the one that runs a process
 * elsewhere.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "host/bridge/bridge.h"
#include "host/bridge/host_commands.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

using test::ScopedEnv;

class ToolchainCommands : public ::testing::Test {
protected:
    // The members are all built before this body runs, although they are declared further down.
    ToolchainCommands() { registerHostCommands(bridge, services); }

    struct Answer {
        Result<Json> result;
        std::thread::id thread;
    };
    Answer call(const std::string& name, const std::string& args) {
        std::promise<Answer> answer;
        // The callback uses the promise by reference, which holds because call() does not return
        // until the callback has set it. A second answer to one call would throw from set_value.
        bridge.invoke(name, args, [&](Result<Json> result) {
            answer.set_value(Answer{std::move(result), std::this_thread::get_id()});
        });
        return answer.get_future().get();
    }

    test::TempHome home;
    HostServices services;
    Bridge bridge{[](std::int64_t) -> std::shared_ptr<Channel> { return nullptr; }};
};

TEST_F(ToolchainCommands, ReadEnvAndDetectAndroidSdkAnswerOnTheBridgeThread) {
    ScopedEnv java("JAVA_HOME", "/opt/jdk");
    ScopedEnv androidHome("ANDROID_HOME", std::nullopt);
    ScopedEnv sdkRoot("ANDROID_SDK_ROOT", std::nullopt);

    struct Case {
        std::string name, args;
        Json expected;
    };
    // HOME is answered with null rather than an error, and empty argument text is accepted as well
    // as "{}".
    const Case cases[] = {
        {"read_env", R"({"name":"JAVA_HOME"})", "/opt/jdk"},
        {"read_env", R"({"name":"HOME"})", nullptr},
        {"detect_android_sdk", "", nullptr},
    };
    for (const auto& c : cases) {
        const auto answer = call(c.name, c.args);
        ASSERT_TRUE(answer.result.ok()) << c.name << ": " << answer.result.error();
        EXPECT_EQ(answer.result.value(), c.expected) << c.name << " " << c.args;
        EXPECT_EQ(answer.thread, std::this_thread::get_id()) << c.name;
    }

    // With both SDK variables unset, this folder is the only change between the null answer above
    // and the path found now.
    std::filesystem::create_directories(home.path() / "Android" / "Sdk" / "platform-tools");
    const auto found = call("detect_android_sdk", "{}");
    ASSERT_TRUE(found.result.ok());
    EXPECT_EQ(found.result.value(), (home.path() / "Android" / "Sdk").string());

    const auto missing = call("read_env", R"({"name":7})");
    ASSERT_FALSE(missing.result.ok());
    EXPECT_EQ(missing.result.error(), "invalid arguments for command read_env: argument 'name' must be a string");
}

TEST_F(ToolchainCommands, InstallClaudeCodeAnswersAnExecResultFromTheWorkerPool) {
    const auto bin = home.path() / "fake-bin";
    // The script exits with 1, yet the command's result is ok: a failed process is an answer that
    // carries its code and output, not an error.
    test::writeScript(bin / "npm", "echo 'network down' >&2; exit 1");
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");

    const auto answer = call("install_claude_code", "");
    ASSERT_TRUE(answer.result.ok()) << answer.result.error();
    EXPECT_EQ(answer.result.value(), (Json{{"stdout", ""}, {"stderr", "network down\n"}, {"code", 1}}));
    EXPECT_NE(answer.thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace lumra::host

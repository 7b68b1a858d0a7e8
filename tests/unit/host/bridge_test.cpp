/*
 * Drives the bridge as its caller does: a command name, its arguments as JSON text, and a callback
 * for the answer. The fixture registers the real host commands, and call() turns the callback into
 * a plain return value. Programs that stream their output send it through a channel the bridge
 * opens by id, which the fixture replaces with one that records. The tests go from refused
 * arguments through running and throwing commands to closing the bridge while a program still
 * runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "app/captured_diagnostics.h"
#include "host/bridge/bridge.h"
#include "host/bridge/host_commands.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

// Keeps what is sent to it and signals done at the exit message. The promise can be set once, so
// one channel serves one streamed program; a second exit message would throw std::future_error.
class RecordingChannel : public Channel {
public:
    void sendSerialized(std::string text) override {
        std::lock_guard lock(mutex);
        // One text may carry several messages separated by commas, so brackets turn it into a JSON
        // array before parsing.
        for (auto& message : nlohmann::json::parse("[" + text + "]")) {
            messages.push_back(message);
            if (message.value("kind", "") == "exit") done.set_value();
        }
    }
    std::mutex mutex;
    std::vector<nlohmann::json> messages;
    std::promise<void> done;
};

class BridgeTest : public ::testing::Test {
protected:
    // The opener notes each requested id and hands out the same recording channel for every one.
    BridgeTest() : bridge([this](std::int64_t id) {
                       opened.push_back(id);
                       return channel;
                   }) {
        registerHostCommands(bridge, services);
    }

    // Blocks until the command has answered. The callback writes to a promise in this stack frame,
    // which is sound because the wait keeps the frame in place until the answer is set.
    Result<Json> call(const std::string& name, const std::string& args) {
        std::promise<Result<Json>> answer;
        bridge.invoke(name, args, [&](Result<Json> result) { answer.set_value(std::move(result)); });
        return answer.get_future().get();
    }

    HostServices services;
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    std::vector<std::int64_t> opened;
    // Declared last and so destroyed first, while the members its opener uses still exist.
    Bridge bridge;
};

TEST_F(BridgeTest, RefusesMalformedCallsBeforeRunning) {
    struct Case {
        std::string name, args, error;
    };
    // The checks run in a fixed order: the name, the JSON text, its being an object, then the
    // arguments. So "{}" reports 'program' although 'args' is missing too. 4294967296 is 2 to the
    // power of 32 and does not fit 32 bits.
    const Case cases[] = {
        {"no_such", "{}", "unknown command 'no_such'"},
        {"exec", "{", "invalid arguments for command exec: not valid JSON"},
        {"exec", "[1]", "invalid arguments for command exec: expected a JSON object"},
        {"exec", "{}", "invalid arguments for command exec: missing argument 'program'"},
        {"exec", R"({"program":"true"})", "invalid arguments for command exec: missing argument 'args'"},
        {"exec", R"({"program":1,"args":[]})", "invalid arguments for command exec: argument 'program' must be a string"},
        {"exec", R"({"program":"true","args":["a",2]})",
         "invalid arguments for command exec: argument 'args' must be an array of strings"},
        {"exec", R"({"program":"true","args":"a"})",
         "invalid arguments for command exec: argument 'args' must be an array of strings"},
        {"exec", R"({"program":"true","args":[],"env":{"CI":true}})",
         "invalid arguments for command exec: argument 'env' must be an object whose values are strings"},
        {"exec", R"({"program":"true","args":[],"cwd":5})",
         "invalid arguments for command exec: argument 'cwd' must be a string"},
        {"exec_streamed", R"({"program":"true","args":[]})",
         "invalid arguments for command exec_streamed: missing argument 'onEvent'"},
        {"exec_streamed", R"({"program":"true","args":[],"onEvent":7})",
         "invalid arguments for command exec_streamed: argument 'onEvent' must be a channel"},
        {"kill_process", R"({"pid":"12"})", "invalid arguments for command kill_process: argument 'pid' must be a 32-bit integer"},
        {"kill_process", R"({"pid":4294967296})",
         "invalid arguments for command kill_process: argument 'pid' must be a 32-bit integer"},
        {"kill_process", R"({"pid":1.5})", "invalid arguments for command kill_process: argument 'pid' must be a 32-bit integer"},
    };
    for (const auto& c : cases) {
        const auto result = call(c.name, c.args);
        ASSERT_FALSE(result.ok()) << c.name << " " << c.args;
        EXPECT_EQ(result.error(), c.error);
    }
    // Even the refused exec_streamed calls must not have opened a channel.
    EXPECT_TRUE(opened.empty());
}

TEST_F(BridgeTest, ExecAnswersAnExecResult) {
    // A null cwd or stdin counts as not given. A program that exits with 4 is still a successful
    // call, with the 4 in its code.
    const auto result = call("exec", R"({"program":"sh","args":["-c","printf hi; exit 4"],"cwd":null,"stdin":null})");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), (Json{{"stdout", "hi"}, {"stderr", ""}, {"code", 4}}));
}

TEST_F(BridgeTest, ExecStreamedSendsStreamEventsThroughTheChannel) {
    const auto result = call("exec_streamed", R"({"program":"sh","args":["-c","echo one; exit 2"],"onEvent":{"__channel__":9}})");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().is_number_integer());
    // The call can answer before the program has ended, so the test waits for the exit message.
    // That message is stored before the promise is set, so the list is complete here and can be
    // read without the lock.
    channel->done.get_future().wait();
    EXPECT_EQ(opened, std::vector<std::int64_t>{9});
    EXPECT_EQ(channel->messages,
              (std::vector<Json>{{{"kind", "stdout"}, {"line", "one"}}, {{"kind", "exit"}, {"code", 2}}}));
}

TEST_F(BridgeTest, KillProcessWithAnUnknownIdAnswersNull) {
    // An id the bridge does not know is answered with null, not with an error.
    const auto result = call("kill_process", R"({"pid":1})");
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().is_null());
}

TEST_F(BridgeTest, AppInfoNamesTheBuild) {
    // Empty argument text is accepted for a command that takes no arguments.
    const auto result = call("app.info", "");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value()["identifier"], "studio.daxo.lumra");
    EXPECT_EQ(result.value()["version"], "0.8.14");
}

TEST_F(BridgeTest, ACommandThatThrowsAnswersAnErrorNamingItAndTheBridgeGoesOn) {
    test::CapturedDiagnostics diagnostics;
    // Builds a command body that throws a copy of the given value. The return type is spelled out
    // because a body that only throws would otherwise be deduced as void.
    const auto throwing = [](auto thrown) {
        return [thrown](const CallArgs&) -> Result<Json> { throw thrown; };
    };
    // Both places where commands run are covered, since an exception that left a thread's function
    // would end the whole process.
    bridge.add({"test.throwsHere", {}, RunsOn::BridgeThread, throwing(std::runtime_error("disk on fire"))});
    bridge.add({"test.throwsInPool", {}, RunsOn::WorkerPool, throwing(std::out_of_range("no such member"))});
    bridge.add({"test.throwsOther", {}, RunsOn::WorkerPool, throwing(42)});
    // Strict serialisation inside a command, as a damaged string would cause it.
    bridge.add({"test.dumpsDamagedText", {}, RunsOn::BridgeThread,
                [](const CallArgs&) -> Result<Json> { return Json(Json("bad \xff").dump()); }});

    struct Case {
        std::string name, error;
    };
    const Case cases[] = {
        {"test.throwsHere", "command test.throwsHere failed: disk on fire"},
        {"test.throwsInPool", "command test.throwsInPool failed: no such member"},
        {"test.throwsOther", "command test.throwsOther failed: an exception that is not a standard exception"},
        {"test.dumpsDamagedText", "command test.dumpsDamagedText failed: "},
    };
    for (const auto& c : cases) {
        const auto result = call(c.name, "");
        ASSERT_FALSE(result.ok()) << c.name;
        // Compared by its beginning because the last message ends in the JSON library's own words.
        EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    }
    // One diagnostic line per failed command; call() waits for each answer, so the first line
    // belongs to the first case.
    ASSERT_EQ(diagnostics.lines().size(), std::size(cases));
    EXPECT_EQ(diagnostics.lines()[0], "[lumra] bridge: command test.throwsHere threw: disk on fire");
    EXPECT_TRUE(call("app.info", "").ok());
}

TEST_F(BridgeTest, ClosingEndsTheProgramsOfRunningCallsAndRefusesNewOnes) {
    test::TempHome home;
    const auto started = home.path() / "started";
    std::promise<Result<Json>> answer;
    // The path is passed as $0, so it needs no quoting inside the script. With exec, sleep takes
    // the shell's place and there is one process to end.
    bridge.invoke("exec", Json{{"program", "sh"}, {"args", {"-c", "touch \"$0\"; exec sleep 30", started.string()}}}.dump(),
                  [&](Result<Json> result) { answer.set_value(std::move(result)); });
    // Waits up to 500 times 10 ms, five seconds, for the program to run; closing earlier would
    // test a call that had not started.
    for (int i = 0; i < 500 && !std::filesystem::exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(started));
    const auto closing = std::chrono::steady_clock::now();
    bridge.stop();
    ASSERT_TRUE(bridge.waitForCommands(std::chrono::seconds(10)));
    // Far less than the 30 seconds of sleep, so the program was ended and not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
    auto answered = answer.get_future();
    // The wait has a limit, so a lost answer fails the test instead of hanging it.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto ended = answered.get();
    ASSERT_TRUE(ended.ok()) << ended.error();
    // The ended program still gives a normal result, marked by a code other than 0.
    EXPECT_NE(ended.value()["code"], 0);

    const auto refused = call("exec", R"({"program":"true","args":[]})");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "command exec was not run: the application is closing");
    EXPECT_TRUE(call("app.info", "").ok());  // short calls still answer while the window lasts
}

}  // namespace
}  // namespace lumra::host

/*
 * Runs the edit-server commands by name through a bridge, with an HTTP client as the browser and a
 * fake desktop receiving the events. A note posted on a second thread stays unanswered until the
 * test takes its event and acknowledges the event's id with a command, which then decides the HTTP
 * status. The commands and the tests share one services object, so what a test changes there is
 * what the next command sees.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <regex>

#include "editserver/fake_desktop.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {
namespace {

class EditCommandsTest : public ::testing::Test {
protected:
    EditCommandsTest() : bridge([](std::int64_t) { return nullptr; }) { registerHostCommands(bridge, services); }

    Result<Json> call(const std::string& name, const Json& args) {
        // The promise turns the bridge's callback into a return value, whichever thread the answer
        // comes from. get() keeps this frame alive until then, which the by-reference capture
        // needs.
        std::promise<Result<Json>> answer;
        bridge.invoke(name, args.dump(), [&](Result<Json> result) { answer.set_value(std::move(result)); });
        return answer.get_future().get();
    }

    // Declared before the bridge, so it outlives the commands registered there to work on it.
    HostServices services;
    Bridge bridge;
};

TEST_F(EditCommandsTest, PortIsNullUntilTheServerListens) {
    EXPECT_EQ(call("web_edit_port", nullptr).value(), nullptr);
    test::FakeDesktop desktop;
    ASSERT_TRUE(services.editServer.start(desktop.sink()).ok());
    const auto port = call("web_edit_port", nullptr).value();
    ASSERT_TRUE(port.is_number_integer());
    EXPECT_EQ(port.get<int>(), *services.editServer.port());
}

TEST_F(EditCommandsTest, ANoteFromAnOpenedPanelIsAnsweredThroughTheBridge) {
    test::FakeDesktop desktop;
    ASSERT_TRUE(services.editServer.start(desktop.sink()).ok());
    const auto port = *services.editServer.port();
    const auto sid = call("web_edit_open", {{"projectDir", "/home/u/LumraProjects/app"}}).value();
    ASSERT_TRUE(sid.is_string());
    EXPECT_TRUE(std::regex_match(sid.get<std::string>(), std::regex("[0-9a-f]{48}")));

    httplib::Client browser("127.0.0.1", port);
    browser.set_read_timeout(std::chrono::seconds(30));
    const auto page = browser.Get("/overlay?s=" + sid.get<std::string>());
    std::smatch token;
    ASSERT_TRUE(std::regex_search(page->body, token, std::regex("const TOKEN = \"([0-9a-f]{48})\";")));

    // The post returns only once the note is answered, so on this thread the acknowledgement below
    // would never be reached.
    auto answer = std::async(std::launch::async, [&] {
        return browser.Post("/edit", Json{{"token", token[1].str()}, {"note", "daha büyük yazı"}, {"sid", sid}}.dump(),
                            "application/json");
    });
    const auto event = desktop.waitForEvents(1).at(0);
    EXPECT_EQ(event.at("note"), "daha büyük yazı");
    EXPECT_EQ(event.at("project"), "/home/u/LumraProjects/app");
    EXPECT_EQ(call("web_edit_ack", {{"id", event.at("id")}, {"status", "needs_confirm"}}).value(), nullptr);
    const auto result = answer.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 202);

    // The command returns null whether or not a note was waiting, so a caller cannot tell a late
    // or unknown id from a delivered one.
    EXPECT_EQ(call("web_edit_ack", {{"id", event.at("id")}, {"status", "accepted"}}).value(), nullptr)
        << "a second answer is ignored";
    EXPECT_EQ(call("web_edit_ack", {{"id", "unknown"}, {"status", "accepted"}}).value(), nullptr);
}

TEST_F(EditCommandsTest, ProxyScriptPathIsWhatStartUpFound) {
    EXPECT_EQ(call("web_proxy_script_path", nullptr).value(), nullptr);
    services.resources.proxy_script_path = "/opt/lumra/resources/lumra-proxy.mjs";
    EXPECT_EQ(call("web_proxy_script_path", nullptr).value(), "/opt/lumra/resources/lumra-proxy.mjs");
}

TEST_F(EditCommandsTest, ArgumentsAreChecked) {
    EXPECT_EQ(call("web_edit_open", Json::object()).error(),
              "invalid arguments for command web_edit_open: missing argument 'projectDir'");
    EXPECT_EQ(call("web_edit_ack", {{"id", "x"}}).error(),
              "invalid arguments for command web_edit_ack: missing argument 'status'");
    EXPECT_EQ(call("web_edit_ack", {{"id", 1}, {"status", "accepted"}}).error(),
              "invalid arguments for command web_edit_ack: argument 'id' must be a string");
}

}  // namespace
}  // namespace lumra::host

// Notes posted to the real edit server and decided against the real change
// flow (its programs scripted, the cloud service a loopback stand-in): what
// the panel hears back when notes come together, and when the service's
// configuration does not answer.

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <regex>
#include <thread>

#include "app/product/webedit/web_edit_notes.h"
#include "flow/flow_fixture.h"
#include "host/editserver/edit_server.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;

class WebEditServerTest : public PipelineFlowTest {
protected:
    void SetUp() override {
        folder_ = home_.projectsRoot() / "kafe";
        fs::create_directories(folder_);
        writeFile(folder_ / "package.json", R"({"scripts":{"build":"node build.js","test":"node test.js"}})");
        pipeline_.update([&](app::PipelineState& state) {
            state.status = app::PipelineStatus::Done;
            state.projectDir = folder_.string();
            state.spec = kSpec;
        });
        // The change's agent holds on until the test lets it finish, so the
        // first change is still running when the next note is decided.
        programs_.passes = {passWith(resultJson("Değişti.", 0.5))};
        programs_.onPass = [this] { (void)finish_.wait_for(20s); };

        ASSERT_TRUE(server_.start([this](const nlohmann::json& event) {
                              std::lock_guard lock(mutex_);
                              deciding_.emplace_back([this, event] {
                                  (void)notes_.receive({event.value("id", ""), event.value("note", ""),
                                                        event.value("project", "")});
                              });
                              return true;
                          }).ok());
        sid_ = *server_.openPanel(folder_.string());
        const auto page = client().Get("/overlay?s=" + sid_);
        ASSERT_TRUE(page);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(page->body, match, std::regex("const TOKEN = \"([0-9a-f]{48})\";")));
        token_ = match[1].str();
    }

    void TearDown() override {
        release_.set_value();
        // The notes first: once they are decided, no change starts any more.
        for (auto* threads : {&deciding_, &changes_}) {
            std::vector<std::thread> taken;
            {
                std::lock_guard lock(mutex_);
                taken.swap(*threads);
            }
            for (auto& thread : taken) thread.join();
        }
    }

    httplib::Client client() {
        httplib::Client c("127.0.0.1", *server_.port());
        c.set_read_timeout(40s);
        return c;
    }

    // What the panel hears for `note`.
    std::future<std::string> post(std::string note) {
        return std::async(std::launch::async, [this, note = std::move(note)] {
            const auto body = nlohmann::json{{"token", token_}, {"note", note}, {"sid", sid_}}.dump();
            const auto answer = client().Post("/edit", body, "application/json");
            if (!answer) return std::string("no answer");
            return nlohmann::json::parse(answer->body).value("status", "");
        });
    }

    // Like the host's start: the change runs on a thread of its own and the
    // caller waits only for the preflight.
    app::ChangeOutcome startChange(const std::string& request) {
        auto decided = std::make_shared<std::promise<app::ChangeOutcome>>();
        auto outcome = decided->get_future();
        app::IterateOptions options;
        options.onOutcome = [decided](app::ChangeOutcome value) { decided->set_value(value); };
        {
            std::lock_guard lock(mutex_);
            changes_.emplace_back([this, request, options = std::move(options)]() mutable {
                flow_.iterate(request, std::move(options));
            });
        }
        if (outcome.wait_for(30s) != std::future_status::ready) return app::ChangeOutcome::Error;
        return outcome.get();
    }

    fs::path folder_;
    std::promise<void> release_;
    std::shared_future<void> finish_ = release_.get_future().share();
    host::EditServer server_;
    app::WebEditNotes notes_{app::WebEditPorts{
        .pipeline = pipeline_,
        .changePreflightRunning = [this] { return flow_.changePreflightRunning(); },
        .acknowledge =
            [this](const std::string& id, app::WebEditStatus status) {
                (void)server_.acknowledge(id, std::string(enumName(status)));
            },
        .isAddressChange = [](const std::string&) { return false; },
        .startChange = [this](const std::string& request) { return startChange(request); },
    }};
    std::string sid_, token_;
    std::mutex mutex_;
    // Declared last: joined before the server and the flow they use go.
    std::vector<std::thread> deciding_;
    std::vector<std::thread> changes_;
};

TEST_F(WebEditServerTest, OfTwoNotesSentTogetherOneStartsAndTheOtherIsBusy) {
    auto first = post("Başlığı büyüt");
    auto second = post("Menüyü sadeleştir");
    std::vector<std::string> heard{first.get(), second.get()};
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"accepted", "busy"}));
    EXPECT_EQ(state().status, app::PipelineStatus::Building);
}

TEST_F(WebEditServerTest, AConfigurationThatNeverAnswersStillLetsTheNoteBeAnsweredInTime) {
    // Far longer than the 25 s the server waits for the desktop.
    standIn_.answer("GET", "/api/config", fakes::StandInOutcome::json(200, {{"managedAi", true}}, 120s));
    EXPECT_EQ(post("Başlığı büyüt").get(), "accepted");
    const auto requests = standIn_.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const fakes::RecordedRequest& r) { return r.path == "/api/config"; }));
}

}  // namespace
}  // namespace lumra::test

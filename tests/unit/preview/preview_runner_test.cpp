// The product's preview against stand-ins for npm and node that the test
// drives line by line, with a clock moved by hand: the states it walks
// through, the edit proxy's race, and what Stop, a reset or another product
// leave behind.

#include "app/product/preview/preview_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/pipeline/open_saved_product.h"
#include "app/product/preview/edit_proxy.h"
#include "fake_programs.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::PreviewStatus;

constexpr const char* kScript = "/opt/lumra/resources/lumra-proxy.mjs";
constexpr const char* kSid = "0a1b2c3d";
// How Vite prints its local address: the port in bold, the whole in cyan.
constexpr const char* kViteLine =
    "  \x1b[32m\xe2\x9e\x9c\x1b[39m  \x1b[1mLocal\x1b[22m:   \x1b[36mhttp://localhost:\x1b[1m5173\x1b[22m/\x1b[39m";
constexpr const char* kDevUrl = "http://localhost:5173";
constexpr const char* kProxyUrl = "http://127.0.0.1:40123";

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Drives a real PreviewRunner from both ends: the test thread speaks for npm and node through
// programs_, while startPreview runs on a thread of its own, and results are read from the
// pipeline. Threads begun by start() or by the runner's background work are collected in work_, so
// that the destructor can wait for them.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() : product_(makeProduct("kafe-menu", true)) { open(product_); }

    // The order matters. The runner is shut down first, then children that linger are ended, and
    // the threads are waited for last, since a start may not return before its server has ended.
    // Afterwards no thread uses the members that are about to be destroyed.
    ~PreviewTest() override {
        runner_.shutdown();
        programs_.endAll();
        waitForAll();
    }

    // A product folder with its package.json and, when `installed`, npm's
    // record of a finished installation.
    fs::path makeProduct(const std::string& name, bool installed) {
        const fs::path folder = home_.projectsRoot() / name;
        writeFile(folder / "package.json", R"({"scripts":{"dev":"vite"}})");
        if (installed) writeFile(folder / "node_modules/.package-lock.json", "{}");
        return folder;
    }

    // Opens a saved product the way the home list does.
    void open(const fs::path& folder) {
        app::ProjectRecord record;
        record.id = folder.filename().string();
        record.idea = "Kafe menü sitesi";
        record.projectDir = folder.string();
        // Work that is handed over runs in place, so it is done when open() returns.
        app::openSavedProduct(pipeline_, record, [](std::function<void()> work) { work(); });
    }

    // Starts the preview on a thread of its own; ready once startPreview has
    // returned.
    std::shared_future<void> start() {
        auto done = std::async(std::launch::async, [this] { runner_.startPreview(); }).share();
        std::lock_guard lock(mutex_);
        // Keeps a copy of the future, because the last one from std::async waits in its
        // destructor. A test that calls start() and drops the result would otherwise block right
        // there until the preview ended.
        work_.push_back(done);
        return done;
    }

    // Returns a copy, so a test can take one snapshot and check several fields from the same
    // moment.
    app::PipelineState state() const { return pipeline_.get(); }

    // Whether the pipeline comes to hold `holds` within five seconds.
    bool eventually(const std::function<bool(const app::PipelineState&)>& holds) const {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            if (holds(state())) return true;
            std::this_thread::sleep_for(1ms);
        }
        // One last look, in case the state arrived during the final sleep.
        return holds(state());
    }
    bool eventuallyStatus(PreviewStatus status) const {
        return eventually([status](const app::PipelineState& s) { return s.previewStatus == status; });
    }

    // A pid of 0 means that the helper gave up before that program started.
    struct Running {
        std::shared_future<void> start;
        int server = 0;
        int proxy = 0;
    };

    // A preview running behind an edit proxy that announced itself.
    Running runningWithProxy(std::size_t round = 0) {
        // `round` counts earlier previews in the same test, since programs_ remembers their
        // children: the second preview's server is npm child 1, not 0. The checks are EXPECT with
        // an early return because ASSERT cannot be used in a function that returns a value.
        Running running{start()};
        const auto server = programs_.child("npm", round);
        EXPECT_TRUE(server);
        if (!server) return running;
        running.server = server->pid;
        programs_.print(server->pid, kViteLine);
        const auto proxy = programs_.child("node", round);
        EXPECT_TRUE(proxy);
        if (!proxy) return running;
        running.proxy = proxy->pid;
        programs_.print(proxy->pid, std::string("LUMRA_PROXY_URL=") + kProxyUrl);
        EXPECT_TRUE(eventuallyStatus(PreviewStatus::Running));
        return running;
    }

    // The lambdas read the members when they are called, so a test can change editPort_ or script_
    // after the runner was built. The two lists are filled under the mutex because the calls may
    // come from the runner's threads.
    app::PreviewHost host() {
        return {
            .openEditPanel = [this](const std::string& folder) -> std::optional<std::string> {
                std::lock_guard lock(mutex_);
                panels_.push_back(folder);
                return kSid;
            },
            .editPort = [this] { return editPort_; },
            .proxyScriptPath = [this] { return script_; },
            .openInBrowser = [this](const std::string& url) {
                std::lock_guard lock(mutex_);
                opened_.push_back(url);
                return success();
            },
        };
    }

    // Runs background work on a thread of its own, as the program's pool does.
    app::BackgroundRunner background() {
        // The future is stored for the same reason as in start(): dropping it would make the
        // caller wait for the work.
        return [this](std::function<void()> work) {
            auto done = std::async(std::launch::async, std::move(work)).share();
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(done));
        };
    }

    // Waits for every start and background task, also for those started
    // while waiting.
    void waitForAll() {
        // The list is swapped out under the lock and waited for without it, because a running task
        // may need the mutex to add another one. The loop ends when a pass finds nothing new.
        for (;;) {
            std::vector<std::shared_future<void>> pending;
            {
                std::lock_guard lock(mutex_);
                pending.swap(work_);
            }
            if (pending.empty()) return;
            for (auto& work : pending) work.wait();
        }
    }

    TempHome home_;
    ManualClock clock_;
    FakePrograms programs_;
    app::PipelineStore pipeline_;
    // With a port and a script both present, the default is a preview behind the edit proxy. Tests
    // clear one of them to go without it.
    std::optional<int> editPort_ = 4321;
    std::optional<std::string> script_ = kScript;
    std::string language_ = "tr";
    std::mutex mutex_;
    std::vector<std::string> panels_;
    std::vector<std::string> opened_;
    std::vector<std::shared_future<void>> work_;
    fs::path product_;
    // Declared last, so that what it refers to is built before it and destroyed after it.
    app::PreviewRunner runner_{app::PreviewServices{pipeline_, programs_.processes(), host(),
                                                    [this] { return language_; }, background(),
                                                    [] { return std::int64_t{1'700'000'000'000}; }, clock_}};
};

TEST_F(PreviewTest, AnInstalledProductRunsBehindTheEditProxy) {
    // The proxy is to receive the bare language: "en-GB" becomes the argument "en" below.
    language_ = "en-GB";
    start();
    const auto server = programs_.child("npm");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->request.args, (std::vector<std::string>{"run", "dev"}));
    EXPECT_EQ(server->request.cwd, product_.string());
    EXPECT_TRUE(programs_.runs().empty()) << "nothing to install";
    EXPECT_EQ(state().previewStartedAt, 1'700'000'000'000);
    // The child is listed before its pid reaches the pipeline, so the pid has to be waited for.
    ASSERT_TRUE(eventually([&](const auto& s) { return s.previewPid == server->pid; }));
    EXPECT_EQ(state().previewStatus, PreviewStatus::Starting);

    programs_.print(server->pid, "  VITE v6.0.7  ready in 312 ms");
    programs_.print(server->pid, kViteLine);
    const auto proxy = programs_.child("node");
    ASSERT_TRUE(proxy);
    // The address is the server's own, stripped of colours and slash. The last argument is the
    // session id that openEditPanel returned.
    EXPECT_EQ(proxy->request.args, (std::vector<std::string>{kScript, kDevUrl, "4321", "en", kSid}));
    EXPECT_EQ(panels_, std::vector<std::string>{product_.string()});
    // A line without the marker must not settle the proxy's start.
    programs_.print(proxy->pid, "proxy: listening");
    programs_.print(proxy->pid, std::string("LUMRA_PROXY_URL=") + kProxyUrl);

    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Running));
    const auto running = state();
    EXPECT_EQ(running.previewUrl, kProxyUrl);
    EXPECT_TRUE(running.previewHasEditor);
    EXPECT_EQ(running.previewPid, server->pid);
    // A picture of the page is taken from the server itself, without the panel.
    EXPECT_EQ(runner_.developmentAddress(), std::optional<std::string>(kDevUrl));
    const auto snapshot = app::toJson(running);
    EXPECT_EQ(snapshot["previewStatus"], "running");
    EXPECT_EQ(snapshot["previewUrl"], kProxyUrl);
    EXPECT_EQ(snapshot["previewHasEditor"], true);
    EXPECT_EQ(snapshot["previewPid"], server->pid);

    // A second start while it runs starts nothing.
    runner_.startPreview();
    EXPECT_EQ(programs_.startedCount("npm"), 1u);
    ASSERT_TRUE(runner_.openInBrowser().ok());
    EXPECT_EQ(opened_, std::vector<std::string>{kProxyUrl});
}

TEST_F(PreviewTest, MissingDependenciesAreInstalledFirst) {
    // Without npm's record in node_modules the product counts as not installed.
    fs::remove(product_ / "node_modules/.package-lock.json");
    programs_.installWaits = true;
    start();
    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Installing));
    const auto runs = programs_.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "npm");
    EXPECT_EQ(runs[0].args, std::vector<std::string>{"install"});
    EXPECT_EQ(runs[0].cwd, product_.string());
    EXPECT_FALSE(runs[0].timeLimit) << "an installation may take as long as it needs";
    // The installation goes through run and not start, so it is not among the started children.
    EXPECT_EQ(programs_.startedCount("npm"), 0u);

    programs_.releaseInstall();
    ASSERT_TRUE(programs_.child("npm"));
    EXPECT_EQ(state().previewStatus, PreviewStatus::Starting);
}

// The proxy's race, one case per way it can go.
struct ProxyCase {
    std::string name;
    std::optional<int> editPort;
    std::optional<std::string> script;
    std::string serverLine;
    enum class Proxy { Announces, EndsFirst, StaysSilent, NotStarted } proxy;
    std::string url;
    bool editor = false;
    bool proxyKilled = false;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// case.
void PrintTo(const ProxyCase& c, std::ostream* out) { *out << c.name; }

class PreviewProxyRace : public PreviewTest, public ::testing::WithParamInterface<ProxyCase> {};

// All cases end in Running with the server's pid. What differs is whether the preview shows the
// proxy's address or falls back to the server's, and whether the proxy had to be killed.
TEST_P(PreviewProxyRace, TheFirstOfAnnouncementEndOrTimeLimitDecides) {
    const auto& c = GetParam();
    // Set before start(), since the runner asks for them on the start's thread.
    editPort_ = c.editPort;
    script_ = c.script;
    start();
    const auto server = programs_.child("npm");
    ASSERT_TRUE(server);
    programs_.print(server->pid, c.serverLine);

    std::optional<FakePrograms::Started> proxy;
    // Asked for just when a proxy is expected, because child() waits five seconds before it gives
    // up.
    if (c.proxy != ProxyCase::Proxy::NotStarted) {
        proxy = programs_.child("node");
        ASSERT_TRUE(proxy);
    }
    switch (c.proxy) {
    case ProxyCase::Proxy::Announces:
        programs_.print(proxy->pid, std::string("LUMRA_PROXY_URL=") + kProxyUrl);
        break;
    case ProxyCase::Proxy::EndsFirst:
        programs_.print(proxy->pid, "Error: Cannot find module '/opt/lumra/resources/lumra-proxy.mjs'");
        // The proxy is already gone here, so the runner has nothing to kill: proxyKilled is false
        // for this case.
        programs_.exit(proxy->pid, 1);
        break;
    case ProxyCase::Proxy::StaysSilent:
        programs_.print(proxy->pid, "proxy: warming up");
        // Moves the manual clock to one millisecond before the limit.
        clock_.advance(app::kProxyStartLimit - 1ms);
        // Real time, to give the runner's thread a chance to give up too early. Without it the
        // next check could pass before that thread had run at all.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(state().previewStatus, PreviewStatus::Starting) << "the proxy still has a millisecond";
        clock_.advance(1ms);
        break;
    case ProxyCase::Proxy::NotStarted: break;
    }

    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Running));
    EXPECT_EQ(state().previewUrl, c.url);
    EXPECT_EQ(state().previewHasEditor, c.editor);
    EXPECT_EQ(state().previewPid, server->pid);
    if (proxy) {
        EXPECT_EQ(programs_.killed(proxy->pid), c.proxyKilled);
    } else {
        EXPECT_EQ(programs_.startedCount("node"), 0u);
    }
}

// An empty script path counts like no script at all. A server that speaks https gets no proxy
// either, and its address is shown as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewProxyRace,
    ::testing::Values(
        ProxyCase{"Announces", 4321, kScript, kViteLine, ProxyCase::Proxy::Announces, kProxyUrl, true, false},
        ProxyCase{"EndsFirst", 4321, kScript, kViteLine, ProxyCase::Proxy::EndsFirst, kDevUrl, false, false},
        ProxyCase{"SilentFor8000ms", 4321, kScript, kViteLine, ProxyCase::Proxy::StaysSilent, kDevUrl, false, true},
        ProxyCase{"NoEditServer", std::nullopt, kScript, kViteLine, ProxyCase::Proxy::NotStarted, kDevUrl},
        ProxyCase{"NoScript", 4321, std::nullopt, kViteLine, ProxyCase::Proxy::NotStarted, kDevUrl},
        ProxyCase{"EmptyScriptPath", 4321, "", kViteLine, ProxyCase::Proxy::NotStarted, kDevUrl},
        ProxyCase{"HttpsServer", 4321, kScript, "Local: https://127.0.0.1:5173/", ProxyCase::Proxy::NotStarted,
                  "https://127.0.0.1:5173"}),
    [](const auto& named) { return named.param.name; });

// A start that fails, one case per step that can fail.
struct FailureCase {
    std::string name;
    std::function<void(const fs::path& product, FakePrograms& programs)> arrange;
    std::vector<std::string> serverLines;  // what the server prints before it ends with code 1
    std::string error;  // the whole message, or its start when `whole` is false
    bool whole = false;
    bool serverStarts = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class PreviewFailure : public PreviewTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PreviewFailure, ShowsThePreviewErrorWithItsReason) {
    const auto& c = GetParam();
    c.arrange(product_, programs_);
    start();
    if (c.serverStarts) {
        const auto server = programs_.child("npm");
        ASSERT_TRUE(server);
        for (const auto& line : c.serverLines) programs_.print(server->pid, line);
        programs_.exit(server->pid, 1);
    }
    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Error));
    const auto failed = state();
    const std::string error = failed.error.value_or("");
    // Where `whole` is false just the beginning is compared: "the product folder " has 19
    // characters, so the first 19 of the message must match and the rest may vary, as a temporary
    // path does.
    EXPECT_EQ(c.whole ? error : error.substr(0, c.error.size()), c.error);
    EXPECT_FALSE(failed.previewUrl);
    EXPECT_FALSE(failed.previewPid);
    EXPECT_EQ(failed.status, app::PipelineStatus::Done) << "the product stays on screen";
    if (!c.serverStarts) {
        EXPECT_EQ(programs_.startedCount("npm"), 0u);
    }
}

// The last case shows that a network address is not taken for a local one: the server prints one,
// ends with code 1, and the start still fails for want of a local address.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewFailure,
    ::testing::Values(
        FailureCase{"NoPackageJson", [](const fs::path& product, FakePrograms&) { fs::remove(product / "package.json"); },
                    {}, "the product folder " },
        FailureCase{"InstallFails",
                    [](const fs::path& product, FakePrograms& programs) {
                        fs::remove(product / "node_modules/.package-lock.json");
                        programs.installCode = 1;
                        // The first line has 33 characters with its newline, so the text comes to
                        // 633. The expected message keeps the first 500 of them: those 33 and 467
                        // of the 600 e's.
                        programs.installError = "npm ERR! 404 Not Found - vite@99\n" + std::string(600, 'e');
                    },
                    {}, "exec npm exited 1: npm ERR! 404 Not Found - vite@99\n" + std::string(467, 'e'), true},
        FailureCase{"NpmCannotStart",
                    [](const fs::path&, FakePrograms& programs) { programs.unstartable = {"npm"}; }, {},
                    "npm: No such file or directory"},
        FailureCase{"OnlyANetworkAddressBeforeTheEnd", [](const fs::path&, FakePrograms&) {},
                    {"  \xe2\x9e\x9c  Network: http://192.168.1.20:5173/", "Error: port 5173 is already in use"},
                    "npm run dev ended with code 1 before it printed a local address", true, true}),
    [](const auto& named) { return named.param.name; });

TEST_F(PreviewTest, StopWhileInstallingEndsTheInstallationAndItIsRedoneNextTime) {
    fs::remove(product_ / "node_modules/.package-lock.json");
    programs_.installWaits = true;
    const auto first = start();
    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Installing));

    runner_.stopPreview();
    // Idle holds as soon as stopPreview returns, without waiting for the installation to end.
    EXPECT_EQ(state().previewStatus, PreviewStatus::Idle);
    EXPECT_FALSE(state().previewStartedAt);
    ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(programs_.installStopped());
    EXPECT_EQ(programs_.startedCount("npm"), 0u) << "no server after a stopped installation";
    // Checked again now that the start has returned, because its late end must not overwrite Idle
    // with an error or a new state.
    EXPECT_EQ(state().previewStatus, PreviewStatus::Idle);

    programs_.installWaits = false;
    start();
    ASSERT_TRUE(programs_.child("npm"));
    EXPECT_EQ(programs_.runs().size(), 2u);
}

// Stop arrives while the proxy has started but not announced itself, so both children exist and no
// address is shown yet.
TEST_F(PreviewTest, StopDuringTheProxyStartEndsServerAndProxyForGood) {
    const auto first = start();
    const auto server = programs_.child("npm");
    ASSERT_TRUE(server);
    programs_.print(server->pid, kViteLine);
    const auto proxy = programs_.child("node");
    ASSERT_TRUE(proxy);

    runner_.stopPreview();
    ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
    // The returned start does not cover background tasks, so they are waited for too before the
    // state is judged final.
    waitForAll();
    EXPECT_TRUE(programs_.killed(server->pid));
    EXPECT_TRUE(programs_.killed(proxy->pid));
    const auto stopped = state();
    EXPECT_EQ(stopped.previewStatus, PreviewStatus::Idle);
    EXPECT_FALSE(stopped.previewUrl);
    EXPECT_FALSE(stopped.previewPid);
}

TEST_F(PreviewTest, TheServerEndingWhileRunningEndsTheProxy) {
    const auto running = runningWithProxy();
    // The server ends by itself and with code 0, which must lead to Idle and not to an error. The
    // proxy has no use without it and is killed.
    programs_.exit(running.server, 0);
    ASSERT_EQ(running.start.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(programs_.killed(running.proxy));
    const auto ended = state();
    EXPECT_EQ(ended.previewStatus, PreviewStatus::Idle);
    EXPECT_FALSE(ended.previewUrl);
    EXPECT_FALSE(ended.previewPid);
    EXPECT_FALSE(runner_.developmentAddress());
}

TEST_F(PreviewTest, ALateExitOfAnEarlierServerChangesNothing) {
    // Killed children linger, so the first start is still waiting for its server while the second
    // preview is already running.
    programs_.killEndsChild = false;
    // Without an edit port no proxy is started, and the server's line alone leads to Running.
    editPort_ = std::nullopt;
    const auto first = start();
    const auto earlier = programs_.child("npm", 0);
    ASSERT_TRUE(earlier);
    programs_.print(earlier->pid, kViteLine);
    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Running));

    runner_.stopPreview();
    EXPECT_TRUE(programs_.killed(earlier->pid));
    start();
    const auto later = programs_.child("npm", 1);
    ASSERT_TRUE(later);
    // Another port than the first server's 5173, so the address at the end tells which server it
    // belongs to.
    programs_.print(later->pid, "Local: http://127.0.0.1:5174/");
    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Running));

    // The exit comes from a server whose preview is over, so it must not clear the pid and address
    // of the later one.
    programs_.exit(earlier->pid, 143);
    ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
    const auto after = state();
    EXPECT_EQ(after.previewStatus, PreviewStatus::Running);
    EXPECT_EQ(after.previewPid, later->pid);
    EXPECT_EQ(after.previewUrl, "http://127.0.0.1:5174");
}

// Two starts overlap: the first is held in its installation while the second runs another product.
// The first one's installation then succeeds, so the runner itself has to notice that its product
// is no longer the open one.
TEST_F(PreviewTest, AStartStillInstallingWhenAnotherProductOpensNeverReachesIt) {
    fs::remove(product_ / "node_modules/.package-lock.json");
    programs_.installWaits = true;
    programs_.installIgnoresStop = true;  // it finishes after the switch all the same
    editPort_ = std::nullopt;
    const auto first = start();
    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Installing));

    // This product is already installed, so its start skips the installation that installWaits
    // would hold up.
    const auto other = makeProduct("randevu", true);
    open(other);
    EXPECT_EQ(state().previewStatus, PreviewStatus::Idle);
    start();
    const auto server = programs_.child("npm");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->request.cwd, other.string());
    programs_.print(server->pid, kViteLine);
    ASSERT_TRUE(eventuallyStatus(PreviewStatus::Running));

    programs_.releaseInstall();
    ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(programs_.installStopped()) << "the earlier product's installation was asked to end";
    // The one npm child is the server of the product opened later.
    EXPECT_EQ(programs_.startedCount("npm"), 1u) << "the earlier product's server never starts";
    const auto after = state();
    EXPECT_EQ(after.projectDir, other.string());
    EXPECT_EQ(after.previewStatus, PreviewStatus::Running);
    EXPECT_EQ(after.previewPid, server->pid);
    EXPECT_EQ(after.previewUrl, kDevUrl);
}

// Neither ending calls stopPreview. The change in the pipeline alone must make the runner end both
// children and clear the preview's fields.
TEST_F(PreviewTest, AResetOrAnotherProductEndsTheRunningPreview) {
    const std::vector<std::pair<std::string, std::function<void()>>> endings{
        {"reset", [this] { pipeline_.update([](app::PipelineState& s) { app::resetPipelineState(s, false); }); }},
        {"another product", [this] { open(makeProduct("randevu", true)); }},
    };
    std::size_t round = 0;
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        // Opened anew in each round, because the ending before it reset the pipeline or put
        // another product there.
        open(product_);
        const auto running = runningWithProxy(round++);
        end();
        ASSERT_EQ(running.start.wait_for(5s), std::future_status::ready);
        EXPECT_TRUE(programs_.killed(running.server));
        EXPECT_TRUE(programs_.killed(running.proxy));
        const auto after = state();
        EXPECT_EQ(after.previewStatus, PreviewStatus::Idle);
        EXPECT_FALSE(after.previewUrl);
        EXPECT_FALSE(after.previewPid);
        EXPECT_FALSE(after.previewHasEditor);
    }
}

}  // namespace
}  // namespace lumra::test

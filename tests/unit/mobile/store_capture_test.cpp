// Store pictures taken with a browser: the real headless browser on a
// loopback app, and stand-in browsers for the ways a capture goes wrong.

#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "app/mobile/browser_capture.h"
#include "app/mobile/chrome_browser.h"
#include "app/mobile/feature_graphic.h"
#include "app/mobile/store_assets.h"
#include "app/mobile/store_screenshots.h"
#include "host/process/app_processes.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using app::CaptureError;
using app::CaptureErrorKind;
using app::StoreScreenshots;

// The width and height in a PNG's header, none when the file is no PNG.
std::optional<std::pair<int, int>> pngSize(const fs::path& path) {
    const auto bytes = readFile(path);
    // The 24 bytes are the 8-byte signature, the first chunk's length and type at 4 bytes each,
    // then width and height. The length is tested first so that the comparisons and the reads
    // below stay inside the data.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto number = [&](std::size_t at) {
        int value = 0;
        // PNG numbers have their highest byte first: 00 00 04 38 gives 4 * 256 + 56 = 1080.
        // Without the cast, a byte of 128 or more would count as negative where char is signed.
        for (std::size_t i = at; i < at + 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return std::pair{number(16), number(20)};
}

// A small app on loopback whose home page links to two more screens (and to
// its api, which is no screen), remembering which pages were asked for.
class LoopbackApp {
public:
    explicit LoopbackApp(std::string homeLinks) {
        const auto page = [this](std::string body) {
            // The handler holds its own copy of body, because it runs long after the constructor's
            // strings are gone. It also holds `this`, so the app must stay where it was built.
            return [this, body](const httplib::Request& request, httplib::Response& response) {
                {
                    // Requests are handled on the server's threads while the test may call
                    // paths(), so both take the mutex.
                    std::lock_guard lock(mutex_);
                    paths_.insert(request.path);
                }
                response.set_content("<!doctype html><html><body style=\"background:#fafafa\">" + body +
                                         "</body></html>",
                                     "text/html");
            };
        };
        // Only these three routes record their path. A request for another one, such as a
        // browser's favicon, leaves no trace in paths_.
        server_.Get("/", page("<h1>Home</h1>" + homeLinks));
        server_.Get("/about", page("<h1>About</h1>"));
        server_.Get("/pricing", page("<h1>Pricing</h1>"));
        // The port is bound before the listener thread starts, so url() is valid as soon as the
        // constructor returns. The system picks a free port, which keeps parallel runs apart.
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        // Gives the listener time to start before a test uses the address, but gives up after 2000
        // waits of at least 1 ms, so a server that does not start cannot hang the test here.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackApp() {
        // Stopping makes listen_after_bind return, so the join can finish. The join is needed
        // because destroying a thread that is still joinable ends the program.
        server_.stop();
        listener_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::set<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
    mutable std::mutex mutex_;
    std::set<std::string> paths_;
};

class StoreCapture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetChromeBrowserForTests();
        fs::create_directories(product_);
    }
    void TearDown() override { app::resetChromeBrowserForTests(); }

    std::variant<StoreScreenshots, CaptureError> screenshots(const std::string& previewUrl) {
        return app::captureStoreScreenshots(processes_, product_, previewUrl);
    }

    // A stand-in browser named `name` in its own folder put first on the
    // search path. It answers `--version`, gives `dom` for `--dump-dom`, and
    // for a capture logs the URL and runs `capture`, which sees the output
    // path as $out and the number of this capture as $n.
    void standInBrowser(const std::string& capture, const std::string& dom = "",
                        const std::string& name = "google-chrome") {
        // The loop overwrites url on each turn, so the address must be the last argument. A
        // `--dump-dom` call leaves before the log is written, so only captures are counted and $n
        // is 1 for the first. The script puts dom between single quotes, so dom must not contain
        // one. Counting uses `wc`, so a capture needs the system's folders on the search path as
        // well.
        writeScript(bin_ / name, "url=; out=; dom=\n"
                                 "for a in \"$@\"; do\n"
                                 "  case \"$a\" in\n"
                                 "    --version) echo 'Chromium 120.0'; exit 0;;\n"
                                 "    --dump-dom) dom=1;;\n"
                                 "    --screenshot=*) out=\"${a#--screenshot=}\";;\n"
                                 "  esac\n"
                                 "  url=\"$a\"\n"
                                 "done\n"
                                 "if [ -n \"$dom\" ]; then printf '%s' '" + dom + "'; exit 0; fi\n"
                                 "echo \"$url\" >> '" + log_.string() + "'\n"
                                 "n=$(wc -l < '" + log_.string() + "')\n" + capture);
    }
    std::string capturedUrls() { return readFile(log_); }

    TempHome home_;
    fs::path product_ = home_.projectsRoot() / "shop";
    fs::path assets_ = product_ / "store-assets";
    fs::path bin_ = home_.path() / "bin";
    // Kept outside the product, so the log does not show up when a test lists the assets folder.
    fs::path log_ = home_.path() / "captures.log";
    host::ProcessRunner runner_;
    // Built from runner_, which must therefore be declared above it.
    app::HostProcesses processes_ = host::appProcesses(runner_);
};

TEST_F(StoreCapture, RealBrowserTakesEveryLinkedScreenAtPhoneSize) {
    LoopbackApp app(R"(<a href="/about">About</a> <a href="/pricing">Pricing</a> <a href="/api/health">Health</a>)");
    // Of the two leftovers, the first has a number the new set uses again and the fourth lies
    // beyond it.
    writeText(assets_ / "screenshot-1.png", "old");
    writeText(assets_ / "screenshot-4.png", "old");

    const auto result = screenshots(app.url());
    // The text after the assertion is evaluated only when it fails, and then the variant holds the
    // error, so std::get does not throw.
    ASSERT_TRUE(std::holds_alternative<StoreScreenshots>(result)) << std::get<CaptureError>(result).detail;
    // The home page and its two links make three. The flag is true here, where linked screens were
    // taken, and false in the test below, where the home page stands alone.
    EXPECT_EQ(std::get<StoreScreenshots>(result), (StoreScreenshots{3, true}));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(pngSize(assets_ / app::screenshotName(n)), (std::pair{1080, 1920})) << n;
    }
    EXPECT_EQ(folderEntries(assets_), (std::vector<std::string>{"screenshot-1.png", "screenshot-2.png",
                                                                "screenshot-3.png"}))
        << "the fourth old screenshot is gone and no temporary file is left";
    EXPECT_EQ(app.paths(), (std::set<std::string>{"/", "/about", "/pricing"}));
}

TEST_F(StoreCapture, RealBrowserTakesASingleScreenAtTwoHeights) {
    LoopbackApp app("<p>Nothing else to see</p>");
    const auto result = screenshots(app.url());
    ASSERT_TRUE(std::holds_alternative<StoreScreenshots>(result)) << std::get<CaptureError>(result).detail;
    // With no link to follow, the one screen is taken twice, at heights 1920 and 2160, so the set
    // still holds two pictures.
    EXPECT_EQ(std::get<StoreScreenshots>(result), (StoreScreenshots{2, false}));
    EXPECT_EQ(pngSize(assets_ / "screenshot-1.png"), (std::pair{1080, 1920}));
    EXPECT_EQ(pngSize(assets_ / "screenshot-2.png"), (std::pair{1080, 2160}));
}

TEST_F(StoreCapture, RealBrowserRendersTheFeatureGraphic) {
    // The name is chosen to be awkward: "#" and "%" have a meaning in URLs, the angle brackets in
    // HTML, and the dash lies outside ASCII.
    writeText(product_ / "public" / "manifest.json",
              R"({"name": "Plan #1 — 100% <yours>", "theme_color": "#ff8800"})");
    const auto result = app::renderFeatureGraphic(processes_, product_);
    ASSERT_TRUE(std::holds_alternative<std::monostate>(result)) << std::get<CaptureError>(result).detail;
    EXPECT_EQ(pngSize(assets_ / "feature-graphic.png"), (std::pair{1024, 500}));
}

TEST_F(StoreCapture, OneCaptureFailsWithoutAFreshNonEmptyPicture) {
    struct Case {
        const char* name;
        std::string capture;
        bool ok;
    };
    // The file decides, not the exit code: exit 0 without a picture fails, and exit 3 with one
    // succeeds. The three bytes "png" are enough, so the capture checks that the file has content,
    // not that it is an image.
    const std::vector<Case> cases{
        {"exit 0 without a file, an old one in the way", "exit 0", false},
        {"exit 0 with an empty file", ": > \"$out\"", false},
        {"a picture and a non-zero exit", "printf png > \"$out\"; exit 3", true},
    };
    const SearchPathFirst path(bin_.string());
    const auto output = assets_ / "shot.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standInBrowser(c.capture);
        // Written anew for each case, so that a capture which only looked for an existing file
        // would take this one for its own.
        writeText(output, "old picture");
        const auto taken =
            app::captureScreenshot(processes_, "google-chrome", product_, "http://127.0.0.1:1/", {1080, 1920}, output);
        EXPECT_EQ(taken.ok(), c.ok) << (taken.ok() ? "" : taken.error());
        if (!taken.ok()) {
            EXPECT_TRUE(taken.error().starts_with("capture-failed")) << taken.error();
        }
        // After a failure the old text must be gone too, so that a stale picture cannot pass for a
        // new one.
        EXPECT_EQ(readFile(output), c.ok ? "png" : "");
    }
}

TEST_F(StoreCapture, AFailedCaptureKeepsTheOldSetAndLeavesNoTemporaryFile) {
    const SearchPathFirst path(bin_.string());
    // The second capture ends with exit 0 but writes nothing, while the others write a picture.
    // The page offers three screens, so a run that went on after the failure would log a third
    // address.
    standInBrowser("[ \"$n\" = 2 ] && exit 0\nprintf png > \"$out\"",
                   R"(<a href="/about">About</a><a href="/pricing">Pricing</a>)");
    // Each old file has its own text, so a replaced or renumbered picture would show.
    for (int n = 1; n <= 3; ++n) writeText(assets_ / app::screenshotName(n), "old-" + std::to_string(n));

    const auto result = screenshots("http://127.0.0.1:1/");
    ASSERT_TRUE(std::holds_alternative<CaptureError>(result));
    EXPECT_EQ(std::get<CaptureError>(result).kind, CaptureErrorKind::Failed);
    EXPECT_EQ(folderEntries(assets_),
              (std::vector<std::string>{"screenshot-1.png", "screenshot-2.png", "screenshot-3.png"}));
    // The first capture succeeded, yet screenshot-1.png keeps its old text: new pictures must not
    // replace the old ones until the whole set has been taken.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(readFile(assets_ / app::screenshotName(n)), "old-" + std::to_string(n));
    EXPECT_EQ(capturedUrls(), "http://127.0.0.1:1/\nhttp://127.0.0.1:1/about\n") << "stops at the failed capture";
}

TEST_F(StoreCapture, SixLinksGiveThePreviewAndTheFirstFour) {
    const SearchPathFirst path(bin_.string());
    // All six links are different screens. With the preview taken first, four more fit, so /e and
    // /f are left out.
    standInBrowser("printf png > \"$out\"", R"(<a href="/a">A</a><a href="/b">B</a><a href="#/c">C</a>)"
                                            R"(<a href="/d?x=1">D</a><a href="/e">E</a><a href="/f">F</a>)");
    const auto result = screenshots("http://127.0.0.1:1/");
    ASSERT_TRUE(std::holds_alternative<StoreScreenshots>(result)) << std::get<CaptureError>(result).detail;
    EXPECT_EQ(std::get<StoreScreenshots>(result), (StoreScreenshots{5, true}));
    // The log shows page order, with the hash route written out from the root and the query kept.
    EXPECT_EQ(capturedUrls(), "http://127.0.0.1:1/\nhttp://127.0.0.1:1/a\nhttp://127.0.0.1:1/b\n"
                              "http://127.0.0.1:1/#/c\nhttp://127.0.0.1:1/d?x=1\n");
    EXPECT_EQ(folderEntries(assets_), (std::vector<std::string>{"screenshot-1.png", "screenshot-2.png",
                                                                "screenshot-3.png", "screenshot-4.png",
                                                                "screenshot-5.png"}));
}

TEST_F(StoreCapture, WithoutABrowserNothingChangesAndNoneIsKept) {
    fs::create_directories(bin_);
    const ScopedEnv path("PATH", bin_.string());
    writeText(assets_ / "screenshot-1.png", "old");
    writeText(assets_ / "feature-graphic.png", "old cover");

    const auto shots = screenshots("http://127.0.0.1:1/");
    ASSERT_TRUE(std::holds_alternative<CaptureError>(shots));
    EXPECT_EQ(std::get<CaptureError>(shots).kind, CaptureErrorKind::NoTool);
    const auto cover = app::renderFeatureGraphic(processes_, product_);
    ASSERT_TRUE(std::holds_alternative<CaptureError>(cover));
    EXPECT_EQ(std::get<CaptureError>(cover).kind, CaptureErrorKind::NoTool);
    // Both calls must give up before they touch the folder: the old files are still there and
    // nothing was added.
    EXPECT_EQ(folderEntries(assets_), (std::vector<std::string>{"feature-graphic.png", "screenshot-1.png"}));
    EXPECT_EQ(readFile(assets_ / "screenshot-1.png"), "old");
    EXPECT_EQ(readFile(assets_ / "feature-graphic.png"), "old cover");

    // The answer "none" is kept for the run, until the reset.
    standInBrowser("exit 0", "", "chromium");
    EXPECT_EQ(app::findChromeBrowser(processes_), std::nullopt);
    app::resetChromeBrowserForTests();
    EXPECT_EQ(app::findChromeBrowser(processes_), "chromium");
}

TEST_F(StoreCapture, TheFirstCandidateWhoseVersionRunsIsTheBrowser) {
    // With bin_ first, these scripts hide real browsers of the same names, while the rest of the
    // search path stays usable.
    const SearchPathFirst path(bin_.string());
    writeScript(bin_ / "google-chrome", "exit 1");
    writeScript(bin_ / "google-chrome-stable", "exit 0");
    writeScript(bin_ / "chromium", "exit 0");
    // google-chrome exists but exits with 1, so being on the search path is not enough. chromium
    // would run too, but it comes later in the order of candidates.
    EXPECT_EQ(app::findChromeBrowser(processes_), "google-chrome-stable");
}

}  // namespace
}  // namespace lumra::test

// Stop while the preview installs a product's dependencies, through the
// host's real process runner and a stand-in for npm that takes its time.

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "app/product/preview/preview_runner.h"
#include "host/process/app_processes.h"
#include "support/process_probe.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// `npm install` leaves a helper running below it and waits; `npm run dev`
// only leaves a trace.
constexpr const char* kNpm = R"(if [ "$1" = install ]; then
  sleep 1000 </dev/null >/dev/null & echo $! > helper.pid
  echo $$ > install.pid
  wait
fi
touch dev-started
)";

TEST(PreviewInstallStop, StopEndsTheRunningInstallationWithItsTree) {
    TempHome home;
    const fs::path bin = home.path() / "bin";
    writeScript(bin / "npm", kNpm);
    SearchPathFirst searchPath(bin.string());
    const fs::path product = home.projectsRoot() / "kafe-menu";
    fs::create_directories(product);
    { std::ofstream(product / "package.json") << R"({"scripts":{"dev":"vite"}})"; }

    // The runner below uses the process runner and the pipeline, so both are declared before it
    // and destroyed after it.
    host::ProcessRunner processes;
    app::PipelineStore pipeline;
    // The preview takes its folder from the pipeline, so the product must be in there before the
    // start.
    pipeline.update([&](app::PipelineState& state) {
        state.status = app::PipelineStatus::Done;
        state.projectDir = product.string();
    });
    app::PreviewRunner runner(app::PreviewServices{pipeline, host::appProcesses(processes), {},
                                                   [] { return std::string("tr"); },
                                                   [](std::function<void()> work) { work(); },
                                                   [] { return std::int64_t{0}; }});
    // startPreview does not return while the installation runs, so it needs a thread of its own.
    auto start = std::async(std::launch::async, [&] { runner.startPreview(); });
    // Waiting for both files makes sure that Stop meets a complete tree and not a shell that is
    // still starting.
    const int install = waitForPidFile(product / "install.pid", 10s);
    const int helper = waitForPidFile(product / "helper.pid", 10s);
    ASSERT_GT(install, 0);
    ASSERT_GT(helper, 0);
    EXPECT_EQ(pipeline.get().previewStatus, app::PreviewStatus::Installing);

    runner.stopPreview();
    ASSERT_EQ(start.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(waitUntilGone(install, 5s));
    // Ending the shell alone would leave this process asleep for its full 1000 seconds.
    EXPECT_TRUE(waitUntilGone(helper, 5s));
    EXPECT_EQ(pipeline.get().previewStatus, app::PreviewStatus::Idle);
    // The script touches this file after its install branch as well, so it would also appear if
    // the shell had survived the end of its wait.
    EXPECT_FALSE(fs::exists(product / "dev-started"));
}

}  // namespace
}  // namespace lumra::test

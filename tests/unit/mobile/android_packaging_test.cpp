// Android packaging against real processes: a plain stand-in `claude` that
// writes (or does not write) the package, stand-in `java` and `jarsigner`
// scripts, all on a search path of their own.

#include "app/pipeline/flow/android_packaging.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/foundation/sqlite.h"
#include "real_android_host.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::AndroidArtifact;
using app::AndroidPrerequisiteIssue;
using app::NativeStatus;

// Both package paths are relative to the product folder: the agent script writes them from there,
// and the tests join them to product_.
constexpr const char* kApk = "android/app/build/outputs/apk/debug/app-debug.apk";
constexpr const char* kAab = "android/app/build/outputs/bundle/release/app-release.aab";
// Prints to stderr, where a real java -version writes too.
constexpr const char* kJava17 = "echo 'openjdk version \"17.0.2\" 2022-01-18' >&2";
constexpr const char* kResult =
    R"({"type":"result","subtype":"success","is_error":false,"result":"Hazır.","total_cost_usd":0.1,"num_turns":2})";

// A `claude` that reads its prompt, notes that it ran, runs `body` in the
// product folder and reports success.
std::string claudeScript(const fs::path& ranMarker, const std::string& body) {
    return "PATH=/usr/bin:/bin\ncat > /dev/null\ntouch '" + ranMarker.string() + "'\n" + body + "\necho '" +
           kResult + "'";
}

std::string writes(const std::string& file) {
    // The Gradle output folders don't exist in a fresh product, so they are made first.
    return "mkdir -p \"$(dirname " + file + ")\" && echo package > " + file;
}

// Runs packaging requests through an AndroidPackaging wired to real processes and reads the
// outcome from the pipeline store. package() returns after the request has ended, so a test can
// look at the state directly; tests that interrupt a request run it on a second thread.
class AndroidPackagingTest : public ::testing::Test {
protected:
    AndroidPackagingTest() {
        fs::create_directories(product_);
        fs::create_directories(bin_);
        // The defaults let an APK request succeed: a new enough Java and an agent that writes the
        // package. Each test replaces only the part it is about.
        java(kJava17);
        claude(writes(kApk));
        openProduct(product_, "p1");
    }

    app::AndroidHost host() {
        auto host = realAndroidHost(runner_);
        // Reads sdk_ at each call, so a test can change it after packaging_ has been built.
        host.detectAndroidSdk = [this]() -> Result<std::optional<std::string>> { return sdk_; };
        // The real kill function is captured before it is replaced, so the wrapper records the
        // process id and still ends the process. The lock covers only the list, not the kill
        // itself.
        host.processes.kill = [this, kill = host.processes.kill](int pid) {
            {
                std::lock_guard lock(mutex_);
                killed_.push_back(pid);
            }
            kill(pid);
        };
        return host;
    }

    void java(const std::string& body) { writeScript(bin_ / "java", body); }
    void claude(const std::string& body) { writeScript(bin_ / "claude", claudeScript(agentRan_, body)); }

    void openProduct(const fs::path& folder, const std::string& id) {
        pipeline_.update([&](app::PipelineState& state) {
            // Starts from a fresh state, so nothing of an earlier request remains. A finished
            // status and a product folder are both needed for a request to be accepted.
            app::PipelineState next;
            next.status = app::PipelineStatus::Done;
            next.projectDir = folder.string();
            next.currentProjectId = id;
            next.idea = "Recipe book";
            next.projectType = app::ProjectType::Mobile;
            app::replacePipelineState(state, std::move(next));
        });
    }

    bool package(AndroidArtifact artifact, bool tryAnyway = false) {
        // False means the request was refused. A request that was accepted and then failed still
        // returns true, with the failure in the state.
        return packaging_.package(artifact, "en", tryAnyway);
    }

    // Runs a request on a thread of its own and waits until its agent has
    // started and its process id is shown.
    std::thread packageInBackground(int& pid) {
        // The caller must join the returned thread, which uses the fixture's members.
        std::thread running([this] { package(AndroidArtifact::Apk); });
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!pipeline_.get().buildPid && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
        // Stays 0 if no agent showed its id within 20 seconds; callers check for that before using
        // it.
        pid = pipeline_.get().buildPid.value_or(0);
        return running;
    }

    app::PipelineState state() const { return pipeline_.get(); }

    // The order of the members matters: the paths come from home_, the stores and the runner must
    // exist before packaging_ is given them, and packaging_, declared last, is destroyed first.
    TempHome home_;
    fs::path bin_ = home_.path() / "bin";
    fs::path product_ = home_.projectsRoot() / "recipes";
    fs::path agentRan_ = home_.path() / "agent-ran";
    ScopedEnv path_{"PATH", bin_.string()};
    host::ProcessRunner runner_;
    app::KeyValueStore database_{home_.path() / "state.db"};
    app::SessionStore session_{database_};
    app::PipelineStore pipeline_;
    app::AgentRunner agent_{host::appProcesses(runner_), [] { return app::EnvironmentAdditions{}; }};
    std::optional<std::string> sdk_ = std::string("/home/u/Android/Sdk");
    // Guards killed_, since a kill may come from the thread that cancels as well as from the one
    // that packages.
    std::mutex mutex_;
    std::vector<int> killed_;
    // The folders packaging asked to have opened, recorded instead of shown.
    std::vector<std::string> opened_;
    app::AndroidPackaging packaging_{app::AndroidPackagingServices{
        pipeline_, agent_, session_, host(), [this](const std::string& folder) { opened_.push_back(folder); },
        [] { return false; }, [] { return std::int64_t{5000}; }}};
};

TEST_F(AndroidPackagingTest, PrerequisitesStopTheRequestBeforeAnyAgentRun) {
    struct Case {
        const char* name;
        std::optional<std::string> java;  // none: no java anywhere
        bool sdkFound;
        bool tryAnyway;
        AndroidPrerequisiteIssue issue;  // None: the agent runs
    };
    const std::string java8 = "echo 'java version \"1.8.0_292\"' >&2";
    // Trying anyway passes only the missing SDK. An old or absent Java stops the request
    // regardless, while a version that can't be read doesn't count as too old.
    const std::vector<Case> cases{
        {"old java, even when trying anyway", java8, true, true, AndroidPrerequisiteIssue::OldJava},
        {"no java, even when trying anyway", std::nullopt, true, true, AndroidPrerequisiteIssue::NoJava},
        {"no sdk", kJava17, false, false, AndroidPrerequisiteIssue::NoSdk},
        {"no sdk, trying anyway", kJava17, false, true, AndroidPrerequisiteIssue::None},
        {"unreadable java version", "echo 'no version here' >&2", true, false, AndroidPrerequisiteIssue::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker and the java script outlast a case. Left in place, the marker would look like
        // an agent run, and the script would supply a Java to the case that wants none.
        fs::remove(agentRan_);
        fs::remove(bin_ / "java");
        if (c.java) java(*c.java);
        sdk_ = c.sdkFound ? std::optional<std::string>("/sdk") : std::nullopt;

        // The request is accepted even when a prerequisite fails; the reason is found in the state
        // afterwards.
        ASSERT_TRUE(package(AndroidArtifact::Apk, c.tryAnyway));
        const auto after = state();
        EXPECT_EQ(fs::exists(agentRan_), c.issue == AndroidPrerequisiteIssue::None);
        EXPECT_EQ(after.nativePrereqIssue, c.issue);
        // Set for the missing SDK alone, the one issue a second request can pass by trying anyway.
        EXPECT_EQ(after.nativeSdkBlocked, c.issue == AndroidPrerequisiteIssue::NoSdk);
        EXPECT_EQ(after.nativeStatus, c.issue == AndroidPrerequisiteIssue::None ? NativeStatus::Ready : NativeStatus::Error);
    }
}

TEST_F(AndroidPackagingTest, OldJavaNamesItsVersionAndTheMinimum) {
    // The old numbering is read by its second figure: "1.8.0_292" is shown as 8 in the message and
    // compared with the minimum of 17.
    java("echo 'java version \"1.8.0_292\"' >&2");
    ASSERT_TRUE(package(AndroidArtifact::Aab));
    EXPECT_EQ(state().nativeError,
              "The Java version on your computer (8) is too old for an Android package; 17 or newer is required. "
              "Install the latest Android Studio (it brings an up-to-date Java) and try again.");
    EXPECT_FALSE(state().buildPid);
}

TEST_F(AndroidPackagingTest, RefusedRequestsChangeNothingAndStartNoAgent) {
    // Each case changes one field of a state that would be accepted, so the refusal can only come
    // from that field.
    const std::vector<std::pair<const char*, std::function<void(app::PipelineState&)>>> cases{
        {"no product folder", [](app::PipelineState& s) { s.projectDir.reset(); }},
        {"not finished", [](app::PipelineState& s) { s.status = app::PipelineStatus::Error; }},
        {"a change runs", [](app::PipelineState& s) { s.status = app::PipelineStatus::Building; }},
        {"publishing", [](app::PipelineState& s) { s.deployStatus = app::DeployStatus::Uploading; }},
        {"already packaging", [](app::PipelineState& s) { s.nativeStatus = NativeStatus::Packaging; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        // Undoes the previous case's change.
        openProduct(product_, "p1");
        pipeline_.update(change);
        // The status is compared with its earlier value, not with Idle, because the last case
        // starts out as Packaging and has to stay so.
        const auto before = state();
        EXPECT_FALSE(package(AndroidArtifact::Apk));
        EXPECT_EQ(state().nativeStatus, before.nativeStatus);
        EXPECT_EQ(state().nativeRequest, before.nativeRequest);
        EXPECT_FALSE(fs::exists(agentRan_));
    }
}

TEST_F(AndroidPackagingTest, WhilePackagingNothingElseStarts) {
    // Builds, changes, repairs and publishing all ask this one rule.
    auto packaging = state();
    // Changes a copy. The store is untouched, which is why state() still doesn't block changes
    // below.
    packaging.nativeStatus = NativeStatus::Packaging;
    EXPECT_TRUE(app::blocksChanges(packaging));
    EXPECT_FALSE(app::blocksChanges(state()));
}

TEST_F(AndroidPackagingTest, AnOldPackageIsRemovedBeforeTheAgentRuns) {
    struct Case {
        const char* name;
        std::string agent;  // what the agent does besides noting the old file
        std::string expected;
    };
    // The first agent reports success without writing a file; the second prints a raw error and
    // exits before its success line. Both end in the same plain message, so the agent's own text
    // doesn't reach the user.
    const std::vector<Case> cases{
        {"the agent says it succeeded", "",
         "I couldn't finish the Android package. This usually means Android Studio (SDK components) isn't installed "
         "or your Java is too old; install the latest Android Studio and try again."},
        {"the agent failed with raw text", "echo 'SDK location not found. Define a valid SDK location.' >&2; exit 3",
         "I couldn't finish the Android package. This usually means Android Studio (SDK components) isn't installed "
         "or your Java is too old; install the latest Android Studio and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories((product_ / kApk).parent_path());
        // Written again for each case, because the request deletes it.
        std::ofstream(product_ / kApk) << "last week's package";
        // The agent runs in the product folder and leaves old-seen there if the earlier package
        // still exists when it starts. Looking only after the run could not tell whether the file
        // was removed before or after the agent.
        claude("test -e " + std::string(kApk) + " && touch old-seen\n" + c.agent);
        ASSERT_TRUE(package(AndroidArtifact::Apk));
        EXPECT_FALSE(fs::exists(product_ / "old-seen")) << "the agent saw the old package";
        // Were the old file still here, the claimed success would pass it off as the new package.
        EXPECT_FALSE(fs::exists(product_ / kApk));
        EXPECT_EQ(state().nativeStatus, NativeStatus::Error);
        EXPECT_EQ(state().nativeError, c.expected);
        EXPECT_FALSE(state().nativeApkPath);
        EXPECT_TRUE(opened_.empty());
    }
}

TEST_F(AndroidPackagingTest, ThePackageIsReadyOnlyWhenNotFoundUnsigned) {
    struct Case {
        const char* name;
        AndroidArtifact artifact;
        std::optional<std::string> jarsigner;  // what it prints; none: no jarsigner
        bool ready;
    };
    // Only a bundle found to be unsigned is refused. When no jarsigner can be asked the signature
    // stays unknown, and the package is still offered.
    const std::vector<Case> cases{
        {"apk", AndroidArtifact::Apk, std::nullopt, true},
        {"signed bundle", AndroidArtifact::Aab, "jar verified.", true},
        {"bundle, no jarsigner anywhere", AndroidArtifact::Aab, std::nullopt, true},
        {"unsigned bundle", AndroidArtifact::Aab, "jar is unsigned.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows over the cases, and the check below expects this case's folder alone.
        opened_.clear();
        fs::remove(bin_ / "jarsigner");
        if (c.jarsigner) writeScript(bin_ / "jarsigner", "echo '" + *c.jarsigner + "'");
        const bool apk = c.artifact == AndroidArtifact::Apk;
        const fs::path file = product_ / (apk ? kApk : kAab);
        claude(writes(apk ? kApk : kAab));

        ASSERT_TRUE(package(c.artifact));
        const auto after = state();
        EXPECT_EQ(after.nativeArtifact, c.artifact);
        EXPECT_FALSE(after.buildPid);
        // An unsigned bundle is deleted, not just reported, so it can't be uploaded by mistake.
        EXPECT_EQ(fs::exists(file), c.ready);
        if (c.ready) {
            EXPECT_EQ(after.nativeStatus, NativeStatus::Ready);
            EXPECT_EQ(apk ? after.nativeApkPath : after.nativeAabPath, file.string());
            // The folder that holds the package is opened, once, and not the file itself.
            EXPECT_EQ(opened_, std::vector<std::string>{file.parent_path().string()});
        } else {
            EXPECT_EQ(after.nativeStatus, NativeStatus::Error);
            EXPECT_EQ(after.nativeError,
                      "The Play Store file (.aab) was produced but its signature couldn't be verified — Play would "
                      "reject it as-is. Try again; if it persists, check your Android Studio (Java tools) install.");
            EXPECT_FALSE(after.nativeAabPath);
            EXPECT_TRUE(opened_.empty());
        }
    }
}

TEST_F(AndroidPackagingTest, StopEndsTheAgentAndItsPackageIsIgnored) {
    // The package is written before the agent is stopped: it is still not
    // the request's.
    claude(writes(kApk) + "\nsleep 60");
    int pid = 0;
    auto running = packageInBackground(pid);
    // A zero would also spoil the last check, because kill with process id 0 addresses the
    // caller's own process group and succeeds.
    ASSERT_NE(pid, 0);
    const auto stopped = std::chrono::steady_clock::now();
    // Called from this thread while package() is still waiting for the agent on the other. The
    // join then shows that the request has returned.
    packaging_.cancel();
    running.join();

    // The agent would sleep for 60 seconds, so returning within 20 means it was ended and did not
    // finish by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 20s);
    const auto after = state();
    EXPECT_EQ(after.nativeStatus, NativeStatus::Idle);
    EXPECT_FALSE(after.nativeArtifact);
    EXPECT_FALSE(after.nativeApkPath);
    EXPECT_FALSE(after.buildPid);
    EXPECT_TRUE(opened_.empty());
    // Signal 0 sends nothing and only asks whether the process exists. A process that has ended
    // but was not yet waited for would still count as existing, so this also shows that it was
    // collected.
    EXPECT_NE(::kill(pid, 0), 0) << "the agent still runs";
}

TEST_F(AndroidPackagingTest, OpeningAnotherProductEndsTheRequest) {
    // The sleep comes first here, so the request is still running when the other product is
    // opened.
    claude("sleep 60\n" + writes(kApk));
    int pid = 0;
    auto running = packageInBackground(pid);
    ASSERT_NE(pid, 0);
    const fs::path other = home_.projectsRoot() / "other";
    fs::create_directories(other);
    // No cancel() is called: replacing the product in the store is what ends the request.
    openProduct(other, "p2");
    running.join();

    const auto after = state();
    EXPECT_EQ(after.currentProjectId, "p2");
    // The ended request must not write its outcome into the state that now belongs to the other
    // product.
    EXPECT_EQ(after.nativeStatus, NativeStatus::Idle);
    EXPECT_FALSE(after.buildPid);
    EXPECT_NE(::kill(pid, 0), 0) << "the agent still runs";
}

TEST_F(AndroidPackagingTest, StopBeforeTheAgentStartsRunsNoAgent) {
    // Stop pressed while the prerequisites are checked.
    java("/bin/sleep 1\n" + std::string(kJava17));
    std::thread running([this] { package(AndroidArtifact::Apk); });
    while (state().nativeStatus != NativeStatus::Packaging) std::this_thread::sleep_for(5ms);
    // There is no agent to kill yet, so the request has to remember the stop and look at it before
    // starting one.
    packaging_.cancel();
    running.join();
    EXPECT_FALSE(fs::exists(agentRan_));
    EXPECT_EQ(state().nativeStatus, NativeStatus::Idle);
}

TEST_F(AndroidPackagingTest, AProcessIdArrivingAfterStopIsKilledAtOnce) {
    // An agent whose start is reported only after Stop was pressed.
    app::HostProcesses scripted;
    // Filled in later because of a circle: the callback needs packaging, which needs the agent,
    // which is built from these processes.
    std::function<void()> whileStarting;
    // Reproduces the awkward order in one call: the stop comes first, then the exit report, and
    // the process id only with the return value. At the time of the stop there is no id to kill.
    scripted.start = [&](const app::CommandRequest&, app::OutputHandlers handlers) -> Result<int> {
        whileStarting();
        handlers.exit(0);
        return 4242;
    };
    // Does nothing, so the ids recorded below come only from packaging's own kill.
    scripted.kill = [](int) {};
    app::AgentRunner agent(scripted, [] { return app::EnvironmentAdditions{}; });
    auto android = host();
    // Records without calling the real kill, since 4242 is made up and might belong to some other
    // process on the machine.
    android.processes.kill = [this](int pid) {
        std::lock_guard lock(mutex_);
        killed_.push_back(pid);
    };
    app::AndroidPackaging packaging(app::AndroidPackagingServices{
        pipeline_, agent, session_, android, [](const std::string&) {}, [] { return false; }, [] { return 0; }});
    whileStarting = [&] { packaging.cancel(); };

    ASSERT_TRUE(packaging.package(AndroidArtifact::Apk, "en", false));
    // Exactly one kill, sent once the id was known.
    EXPECT_EQ(killed_, std::vector<int>{4242});
    EXPECT_EQ(state().nativeStatus, NativeStatus::Idle);
    EXPECT_FALSE(state().buildPid);
}

TEST_F(AndroidPackagingTest, AChangeOrAnotherProductClearsTheFields) {
    ASSERT_TRUE(package(AndroidArtifact::Apk));
    ASSERT_EQ(state().nativeStatus, NativeStatus::Ready);
    pipeline_.update([](app::PipelineState& s) { app::resetForChange(s); });
    EXPECT_EQ(state().nativeStatus, NativeStatus::Idle);
    EXPECT_FALSE(state().nativeApkPath);
    EXPECT_FALSE(state().nativeArtifact);

    // The fields have to be filled again, since the reset above emptied them.
    ASSERT_TRUE(package(AndroidArtifact::Apk));
    // Opening clears the fields even when it is the same product with the same id.
    openProduct(product_, "p1");
    EXPECT_EQ(state().nativeStatus, NativeStatus::Idle);
    EXPECT_FALSE(state().nativeApkPath);
}

}  // namespace
}  // namespace lumra::test

/*
 * Compares the Android prerequisite report with scripted hosts that start no process and search
 * for no SDK. A table pairs each `java` output with an SDK answer and compares the whole result,
 * the issue and the major version together. The second test wraps the scripted functions so that
 * each blocks until the other has begun, which gives the expected result only when the check runs
 * both look-ups at the same time.
 */
#include "app/mobile/android_prerequisites.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using app::AndroidPrerequisiteIssue;
using app::AndroidPrerequisites;

enum class Sdk { Found, NotFound, Failing, NoLookUp };

// A host whose `java -version` prints `javaOutput` on standard error, or
// cannot be started when there is none, and whose SDK look-up answers `sdk`.
app::AndroidHost scriptedHost(std::optional<std::string> javaOutput, Sdk sdk) {
    app::AndroidHost host;
    host.processes.run = [javaOutput](const app::CommandRequest& request) -> Result<app::CommandOutput> {
        if (request.program != "java" || !javaOutput) return fail(request.program + ": No such file or directory");
        return app::CommandOutput{.code = 0, .stderrText = *javaOutput};
    };
    // With NoLookUp the host's function stays unset, which is another case than a look-up that
    // runs and fails. The table expects None for both, so only a definite "not found" counts as a
    // missing SDK.
    if (sdk != Sdk::NoLookUp) {
        host.detectAndroidSdk = [sdk]() -> Result<std::optional<std::string>> {
            if (sdk == Sdk::Failing) return fail("the look-up failed");
            if (sdk == Sdk::Found) return std::optional<std::string>("/home/u/Android/Sdk");
            return std::optional<std::string>();
        };
    }
    return host;
}

TEST(AndroidPrerequisites, TheFirstIssueThatApplies) {
    struct Case {
        std::optional<std::string> java;
        Sdk sdk;
        AndroidPrerequisites expected;
    };
    const std::string java8 = "java version \"1.8.0_292\"";
    const std::string java17 = "openjdk version \"17.0.2\"";
    // Java is judged before the SDK: java8 with NotFound gives OldJava, not NoSdk. 16 is still too
    // old and 17 is enough. A version that cannot be read does not count as old, so "unreadable"
    // with a found SDK gives None without a major.
    const std::vector<Case> cases{
        {std::nullopt, Sdk::NotFound, {AndroidPrerequisiteIssue::NoJava, std::nullopt}},
        {java8, Sdk::NotFound, {AndroidPrerequisiteIssue::OldJava, 8}},
        {"openjdk version \"16.0.1\"", Sdk::Found, {AndroidPrerequisiteIssue::OldJava, 16}},
        {java17, Sdk::NotFound, {AndroidPrerequisiteIssue::NoSdk, 17}},
        {"unreadable", Sdk::NotFound, {AndroidPrerequisiteIssue::NoSdk, std::nullopt}},
        {"unreadable", Sdk::Found, {AndroidPrerequisiteIssue::None, std::nullopt}},
        {java17, Sdk::Failing, {AndroidPrerequisiteIssue::None, 17}},
        {java17, Sdk::NoLookUp, {AndroidPrerequisiteIssue::None, 17}},
        {"openjdk version \"21\"", Sdk::Found, {AndroidPrerequisiteIssue::None, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.java.value_or("no java"));
        SCOPED_TRACE(static_cast<int>(c.sdk));
        EXPECT_EQ(app::checkAndroidPrerequisites(scriptedHost(c.java, c.sdk)), c.expected);
    }
}

TEST(AndroidPrerequisites, JavaAndSdkAreLookedUpSideBySide) {
    // Each look-up waits for the other to have begun: one after the other,
    // the first would wait out its limit and report the other missing.
    std::mutex mutex;
    std::condition_variable changed;
    bool javaBegun = false, sdkBegun = false;
    auto host = scriptedHost("openjdk version \"17.0.2\"", Sdk::Found);
    // Copied before the member is replaced, because a wrapper that called host.processes.run would
    // call itself without end.
    const auto run = host.processes.run;
    host.processes.run = [&, run](const app::CommandRequest& request) {
        std::unique_lock lock(mutex);
        javaBegun = true;
        changed.notify_all();
        // The wait releases the mutex, so the other look-up can set its flag meanwhile. The flag
        // is tested before blocking, so a notification sent earlier is not missed.
        if (!changed.wait_for(lock, 5s, [&] { return sdkBegun; })) return Result<app::CommandOutput>(fail("alone"));
        return run(request);
    };
    host.detectAndroidSdk = [&]() -> Result<std::optional<std::string>> {
        std::unique_lock lock(mutex);
        sdkBegun = true;
        changed.notify_all();
        if (!changed.wait_for(lock, 5s, [&] { return javaBegun; })) return std::optional<std::string>();
        return std::optional<std::string>("/sdk");
    };
    EXPECT_EQ(app::checkAndroidPrerequisites(host), (AndroidPrerequisites{AndroidPrerequisiteIssue::None, 17}));
}

}  // namespace
}  // namespace lumra::test

// Java detection against real processes: stand-in `java` scripts on a search
// path of their own, and the JDK the machine has.

#include "app/mobile/java_detection.h"

#include <gtest/gtest.h>

#include "real_android_host.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using app::JavaDetection;

TEST(JavaVersion, MajorVersionFromTheVersionLine) {
    // In the old "1.x" form the second number is the major, so 1.8.0_292 gives 8. The first
    // version line decides: the text with 1.7 and then 19 gives 7, and the options notice above it
    // is passed over. The word "version" is matched in any case, but it must be there with a
    // quoted number after it.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"java version \"1.8.0_292\"\nJava(TM) SE Runtime Environment", 8},
        {"openjdk version \"17.0.2\" 2022-01-18\nOpenJDK Runtime Environment", 17},
        {"openjdk version \"21\" 2023-09-19", 21},
        {"OPENJDK VERSION \"11.0.20\"", 11},
        {"Picked up _JAVA_OPTIONS: -Xmx1g\nopenjdk version \"1.7\"\nopenjdk version \"19\"", 7},
        {"openjdk 17.0.2 2022-01-18", std::nullopt},
        {"version \"beta\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, major] : cases) EXPECT_EQ(app::javaMajorVersion(text), major) << text;
}

class DetectJava : public ::testing::Test {
protected:
    // `java` in the search path's only folder, printing what `body` prints.
    void javaOnPath(const std::string& body) { writeScript(bin_ / "java", body); }

    JavaDetection detect(std::optional<std::string> javaHome = std::nullopt) {
        return app::detectJava(realAndroidHost(runner_, std::move(javaHome)));
    }

    // The order of these fields matters: bin_ is made from home_ and path_ from bin_. They are
    // destroyed in reverse, so path_ goes before the folder it names.
    TempHome home_;
    fs::path bin_ = home_.path() / "bin";
    // The search path is this one folder, so a Java installed on the machine cannot answer. The
    // scripts can therefore use only what the shell has built in, such as echo and exit.
    ScopedEnv path_{"PATH", bin_.string()};
    host::ProcessRunner runner_;
};

TEST_F(DetectJava, StandardErrorFirstAndAnyExitCode) {
    struct Case {
        const char* name;
        std::string script;
        JavaDetection expected;
    };
    // Standard output is read only when standard error is empty, so the jvm.cfg error hides the
    // readable 17 and leaves the major unknown. A Java that ran counts as present whatever its
    // exit code.
    const std::vector<Case> cases{
        {"old style on standard error", "echo 'java version \"1.8.0_292\"' >&2", {true, 8}},
        {"standard output when standard error is empty, exit 1", "echo 'openjdk version \"17.0.2\"'\nexit 1",
         {true, 17}},
        {"standard error wins over standard output",
         "echo 'openjdk version \"17.0.2\"'\necho 'Error: could not open jvm.cfg' >&2\nexit 1", {true, std::nullopt}},
        {"unreadable version is present", "echo 'something else entirely' >&2", {true, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        javaOnPath(c.script);
        EXPECT_EQ(detect(), c.expected);
    }
}

TEST_F(DetectJava, JavaHomeWhenNoneOnTheSearchPath) {
    fs::create_directories(bin_);
    const fs::path jdk = home_.path() / "jdk";
    EXPECT_EQ(detect(), JavaDetection{}) << "nothing anywhere";
    EXPECT_EQ(detect(jdk.string()), JavaDetection{}) << "JAVA_HOME without a java";

    writeScript(jdk / "bin" / "java", "echo 'openjdk version \"11.0.2\"' >&2");
    EXPECT_EQ(detect(jdk.string()), (JavaDetection{true, 11}));

    // The search path's own comes first.
    javaOnPath("echo 'openjdk version \"21.0.1\"' >&2");
    EXPECT_EQ(detect(jdk.string()), (JavaDetection{true, 21}));
}

TEST(DetectRealJava, TheInstalledJdkIsRecentEnough) {
    host::ProcessRunner runner;
    // This test keeps the process's own PATH. No JAVA_HOME is passed, so the host reports it as
    // unset and the JDK has to be found without it.
    const auto found = app::detectJava(realAndroidHost(runner));
    EXPECT_TRUE(found.present);
    // Stops here when the major is missing, since the next line reads the optional's value.
    ASSERT_TRUE(found.major);
    EXPECT_GE(*found.major, 17);
}

}  // namespace
}  // namespace lumra::test

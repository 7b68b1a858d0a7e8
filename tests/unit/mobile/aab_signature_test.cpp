// The bundle's signature check: the real JDK's keytool and jarsigner on
// bundles the stand-in Gradle wrapper makes, and stand-in jarsigners for the
// order in which they are asked.

#include "app/mobile/aab_signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "real_android_host.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using app::AabSignature;

// Relative to the product folder. The check hands it to jarsigner in this form and runs there.
const std::string kBundle = "android/app/build/outputs/bundle/release/app-release.aab";

TEST(JarsignerVerdict, ReadFromTheJoinedOutput) {
    // "jar verified" wins even when "jar is unsigned" stands in the same output. It is matched in
    // either case and as whole words, so "ajar verified" and "jar verifiedly" give Unknown, while
    // the unsigned phrase in capitals is not recognised.
    const std::vector<std::pair<std::string, AabSignature>> cases{
        {"\njar verified.\n\nWarning: \nThis jar contains entries whose certificate chain is invalid.", AabSignature::Verified},
        {"JAR VERIFIED", AabSignature::Verified},
        {"jar verified, with warnings", AabSignature::Verified},
        {"no manifest.\n\njar is unsigned.\n", AabSignature::Unsigned},
        {"jar is unsigned. (signatures missing or not parsable)\njar verified.", AabSignature::Verified},
        {"JAR IS UNSIGNED", AabSignature::Unknown},
        {"ajar verified", AabSignature::Unknown},
        {"jar verifiedly", AabSignature::Unknown},
        {"jarsigner: java.util.zip.ZipException: zip END header not found\n", AabSignature::Unknown},
        {"\n", AabSignature::Unknown},
    };
    for (const auto& [output, verdict] : cases) EXPECT_EQ(app::readJarsignerVerdict(output), verdict) << output;
}

class VerifyAab : public ::testing::Test {
protected:
    // The folder must exist before a command can use it, or a folder below it, as its working
    // directory.
    VerifyAab() { fs::create_directories(folder_); }

    // Without an argument the host has no Java home, which leaves the search path as the place to
    // find jarsigner.
    app::AndroidHost androidHost(std::optional<std::string> javaHome = std::nullopt) {
        return realAndroidHost(runner_, std::move(javaHome));
    }

    // Runs a program in the product folder (or below it) and expects it to end well.
    void run(const std::string& program, std::vector<std::string> args, const fs::path& cwd) {
        const auto done = app::runCommand(androidHost().processes,
                                          {.program = program, .args = std::move(args), .cwd = cwd.string()});
        // A failed ASSERT leaves only this helper; the calling test runs on to its next step.
        ASSERT_TRUE(done.ok()) << program << ": " << done.error();
    }

    // Declared before the folder path, which is derived from it.
    TempHome home_;
    fs::path folder_ = home_.projectsRoot() / "cafe";
    host::ProcessRunner runner_;
};

TEST_F(VerifyAab, RealJarsignerTellsASignedBundleFromAnUnsignedOne) {
    // The upload key and the signing properties as the packaging run leaves them.
    fs::create_directories(folder_ / "lumra-signing");
    const fs::path keystore = folder_ / "lumra-signing" / "upload-keystore.jks";
    // The -dname and password options answer what keytool would otherwise ask for on the terminal.
    // The store and the key share one password, which key.properties repeats below.
    run("keytool",
        {"-genkeypair", "-keystore", keystore.string(), "-alias", "upload", "-keyalg", "RSA", "-keysize", "2048",
         "-validity", "10000", "-storepass", "storepass-1234", "-keypass", "storepass-1234", "-dname",
         "CN=Cafe, O=Lumra, C=TR"},
        folder_);
    const fs::path android = folder_ / "android";
    fs::create_directories(android);
    // Copied into the android folder because the test starts it as ./gradlew from there.
    fs::copy_file(fs::path(LUMRA_SOURCE_DIR) / "tests" / "fakes" / "android" / "gradlew", android / "gradlew");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the wrapper runs.
    std::ofstream(android / "key.properties") << "storeFile=" << keystore.string()
                                              << "\nstorePassword=storepass-1234\nkeyAlias=upload\n"
                                                 "keyPassword=storepass-1234\n";

    run("./gradlew", {"bundleRelease"}, android);
    EXPECT_EQ(app::verifyAabSignature(androidHost(), folder_, kBundle), AabSignature::Verified);

    {
        // Set only inside this block. The key and the properties stay as they were, so the mode
        // alone accounts for the different verdict on the second bundle.
        ScopedEnv unsignedMode("LUMRA_FAKE_GRADLE_MODE", "unsigned");
        run("./gradlew", {"bundleRelease"}, android);
    }
    EXPECT_EQ(app::verifyAabSignature(androidHost(), folder_, kBundle), AabSignature::Unsigned);
}

TEST_F(VerifyAab, TheSearchPathFirstThenJavaHome) {
    const fs::path bin = home_.path() / "bin";
    const fs::path jdk = home_.path() / "jdk";
    fs::create_directories(bin);
    ScopedEnv path("PATH", bin.string());
    const fs::path calls = home_.path() / "calls";

    // A jarsigner that notes where it ran and with what, then prints `output`.
    auto jarsigner = [&](const fs::path& program, const std::optional<std::string>& output) {
        // A script left by the previous case would otherwise answer in a case that wants none.
        fs::remove(program);
        if (!output) return;
        // printf repeats its format for each argument, so a call becomes one line such as
        // "program|folder|arg|arg|", ended by the bare echo. The exit code is 1 even for "jar
        // verified.", so the verdict has to come from the output.
        writeScript(program, "printf '%s|' \"" + program.string() + "\" \"$PWD\" \"$@\" >> '" + calls.string() +
                                 "'\necho >> '" + calls.string() + "'\necho '" + *output + "'\nexit 1");
    };
    struct Case {
        const char* name;
        std::optional<std::string> onPath;
        std::optional<std::string> underJavaHome;
        bool javaHomeSet;
        AabSignature expected;
        int asked;
    };
    // One verified answer is enough, so unsigned on the path and verified under JAVA_HOME gives
    // Verified after two calls. Without a verified answer, one unsigned outweighs an unreadable
    // one, and Unknown is left when neither phrase was seen.
    const std::vector<Case> cases{
        {"unsigned on the path, verified under JAVA_HOME", "jar is unsigned.", "jar verified.", true,
         AabSignature::Verified, 2},
        {"verified on the path ends the check", "jar verified.", "jar is unsigned.", true, AabSignature::Verified, 1},
        {"any unsigned makes it unsigned", "jar is unsigned.", "something odd", true, AabSignature::Unsigned, 2},
        {"unsigned under JAVA_HOME alone", std::nullopt, "jar is unsigned.", true, AabSignature::Unsigned, 1},
        {"JAVA_HOME unset", "something odd", "jar verified.", false, AabSignature::Unknown, 1},
        {"no jarsigner anywhere", std::nullopt, std::nullopt, true, AabSignature::Unknown, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripts append, so the file must go for the line count to be this case's own. In the
        // last case no script runs and no line is expected.
        fs::remove(calls);
        jarsigner(bin / "jarsigner", c.onPath);
        jarsigner(jdk / "bin" / "jarsigner", c.underJavaHome);
        const auto host = androidHost(c.javaHomeSet ? std::optional(jdk.string()) : std::nullopt);
        EXPECT_EQ(app::verifyAabSignature(host, folder_, kBundle), c.expected);

        std::vector<std::string> lines;
        std::istringstream text(readFile(calls));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.asked));
        // The two -J options fix the tool's language to English, since the verdict is read from
        // English phrases that jarsigner would otherwise translate.
        const std::string arguments = "|" + folder_.string() + "|-J-Duser.language=en|-J-Duser.country=US|-verify|" +
                                      kBundle + "|";
        // With no jarsigner on the path, the one under JAVA_HOME is the first to be asked.
        const auto first = c.onPath ? bin / "jarsigner" : jdk / "bin" / "jarsigner";
        if (c.asked > 0) {
            EXPECT_EQ(lines[0], first.string() + arguments);
        }
        if (c.asked > 1) {
            EXPECT_EQ(lines[1], (jdk / "bin" / "jarsigner").string() + arguments);
        }
    }
}

}  // namespace
}  // namespace lumra::test

/*
 * Decides whether an Android bundle is signed by running jarsigner and reading its words. Up to
 * two programs are tried in turn, each run being reduced to a verdict or to none, and the verdicts
 * are then combined so that a positive one outweighs the rest.
 */
#include "app/mobile/aab_signature.h"

#include <vector>

#include "common/js_regex.h"

namespace lumra::app {
namespace {

// The verdict of the jarsigner at `program`, none when it cannot be started.
std::optional<AabSignature> askJarsigner(const AndroidHost& host, const std::string& program,
                                         const std::filesystem::path& folder, const std::string& relativeAab) {
    // The language and country are forced because the verdict is found by matching English
    // phrases. A non-zero exit is let through so that the output can still be read, as the text
    // decides and not the exit code.
    const auto output = runCommand(host.processes,
                                   {.program = program,
                                    .args = {"-J-Duser.language=en", "-J-Duser.country=US", "-verify", relativeAab},
                                    .cwd = folder.string(),
                                    .timeLimit = kJavaToolTimeLimit},
                                   /*allowNonZeroExit=*/true);
    if (!output.ok()) return std::nullopt;
    return readJarsignerVerdict(output.value().stdoutText + "\n" + output.value().stderrText);
}

}  // namespace

AabSignature readJarsignerVerdict(std::string_view output) {
    // Compiled once and kept for later calls. The word boundaries stop a match inside longer
    // words, such as "jar verifiedly".
    static const JsRegex verified = JsRegex::compile(R"(\bjar verified\b)", "i").value();
    if (verified.test(output)) return AabSignature::Verified;
    if (output.find("jar is unsigned") != std::string_view::npos) return AabSignature::Unsigned;
    return AabSignature::Unknown;
}

AabSignature verifyAabSignature(const AndroidHost& host, const std::filesystem::path& folder,
                                const std::string& relativeAab) {
    // The Windows form, JAVA_HOME\bin\jarsigner.exe, has no meaning here.
    std::vector<std::string> programs{"jarsigner"};
    if (const auto home = javaHome(host)) programs.push_back(*home + "/bin/jarsigner");
    bool unsignedSeen = false;
    for (const auto& program : programs) {
        // None, from a program that did not start, equals neither verdict below, so it changes
        // nothing and the next program gets its turn.
        const auto verdict = askJarsigner(host, program, folder, relativeAab);
        if (verdict == AabSignature::Verified) return AabSignature::Verified;
        // Unsigned is only remembered, not returned, since the second jarsigner may still verify
        // the bundle.
        unsignedSeen = unsignedSeen || verdict == AabSignature::Unsigned;
    }
    return unsignedSeen ? AabSignature::Unsigned : AabSignature::Unknown;
}

}  // namespace lumra::app

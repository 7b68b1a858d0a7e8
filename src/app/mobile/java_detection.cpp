/*
 * Finds out whether a Java runtime can be started and which major version it reports. Candidates
 * are run one after the other, and the text they print is searched for a version number. A runtime
 * that starts but prints no readable version still counts as found, so presence and version are
 * separate answers.
 */
#include "app/mobile/java_detection.h"

#include <charconv>
#include <string>

#include "common/js_regex.h"

namespace lumra::app {
namespace {

// Gives none for a group that did not take part in the match and for digits too large for an int,
// without throwing.
std::optional<int> number(const std::optional<std::string>& digits) {
    if (!digits) return std::nullopt;
    int value = 0;
    const auto* end = digits->data() + digits->size();
    const auto [stop, error] = std::from_chars(digits->data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The runtime at `program`, none when it cannot be started.
std::optional<JavaDetection> tryJava(const AndroidHost& host, const std::string& program) {
    const auto output = runCommand(host.processes,
                                   {.program = program, .args = {"-version"}, .timeLimit = kJavaToolTimeLimit},
                                   /*allowNonZeroExit=*/true);
    if (!output.ok()) return std::nullopt;
    const auto& done = output.value();
    return JavaDetection{true, javaMajorVersion(done.stderrText.empty() ? done.stdoutText : done.stderrText)};
}

}  // namespace

std::optional<int> javaMajorVersion(std::string_view versionText) {
    static const JsRegex version = JsRegex::compile(R"(version "(\d+)(?:\.(\d+))?)", "i").value();
    const auto match = version.exec(versionText);
    if (!match) return std::nullopt;
    const auto first = number(match->groups[1]);
    const auto second = number(match->groups[2]);
    // "1.8.0" gives 1 and 8, so the answer is 8; "17.0.2" gives 17 and 0 and stays 17. An
    // unreadable first number is not equal to 1 and falls through as none.
    if (first == 1 && second) return second;
    return first;
}

JavaDetection detectJava(const AndroidHost& host) {
    // The first runtime that starts ends the search, even when its version is unknown.
    if (auto found = tryJava(host, "java")) return *found;
    // The Windows form, JAVA_HOME\bin\java.exe, has no meaning here.
    if (const auto home = javaHome(host)) {
        if (auto found = tryJava(host, *home + "/bin/java")) return *found;
    }
    return {};
}

}  // namespace lumra::app

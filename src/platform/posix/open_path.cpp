#include "platform/open_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "common/ascii_case.h"
#include "platform/os_error.h"
#include "platform/posix/spawn_setup.h"
#include "platform/search_path.h"

extern char** environ;

namespace lumra::platform {
namespace {

constexpr const char* kOpener = "xdg-open";

std::optional<std::string> findOpener() {
    const char* path = std::getenv("PATH");
    return findOnSearchPath(kOpener, path ? path : "");
}

Status startOpener(std::string argument) {
    const auto opener = findOpener();
    // The program is named: a desktop without it needs it installed.
    if (!opener) return fail(std::string(kOpener) + ": " + osError(ENOENT));

    SpawnSetup setup;
    // Nothing to read from the opener or to give it: it talks to the
    // desktop, and neither it nor what it starts may hold a pipe of ours.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    setup.startOwnSession();

    std::string program = *opener;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) return fail(std::string(kOpener) + ": " + osError(rc));

    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return success();
}

}  // namespace

Status openWithDefaultProgram(const std::filesystem::path& path) { return startOpener(path.string()); }

Status openInBrowser(const std::string& url) {
    const bool web = startsWithIgnoringAsciiCase(url, "https://") || startsWithIgnoringAsciiCase(url, "http://");
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
    if (!web || !plain) return fail("Only an http or https address can be opened in the browser: '" + url + "'");
    return startOpener(url);
}

}  // namespace lumra::platform

// Tries to make a path outside the products root pass the containment check.
// Two ways in: the component comparison on paths in canonical form, judged
// against plain string prefixes; and the working-folder check on arbitrary
// paths inside a real tree with symbolic links that lead out, judged by what
// the system's realpath() says about the folder.
//
// Input: a first byte choosing the way, then for the comparison a folder and
// a path separated by "\n", for the working folder the path as passed.

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/files/projects_root.h"
#include "host/process/working_folder.h"

namespace {

namespace fs = std::filesystem;

std::string gRealRoot;
fs::path gAppFolder;  // relative inputs start here

void require(bool condition) {
    if (!condition) std::abort();
}

// Absolute, and no ".", ".." or empty component anywhere: what canonical()
// produces, allowing one trailing separator on the folder.
bool isCanonicalForm(std::string_view path, bool trailingSeparatorAllowed) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return false;
    if (path == "/") return true;
    if (trailingSeparatorAllowed && path.back() == '/') path.remove_suffix(1);
    std::string_view rest = path.substr(1);
    while (true) {
        const auto end = rest.find('/');
        const auto component = rest.substr(0, end);
        if (component.empty() || component == "." || component == "..") return false;
        if (end == std::string_view::npos) return true;
        rest.remove_prefix(end + 1);
    }
}

bool insideByPrefix(std::string_view path, std::string_view folder) {
    if (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder == "/") return true;
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

void checkComparison(std::string_view input) {
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos) return;
    const auto folder = input.substr(0, newline);
    const auto path = input.substr(newline + 1);
    if (!isCanonicalForm(folder, true) || !isCanonicalForm(path, false)) return;
    if (lumra::host::isSameOrInside(fs::path(path), fs::path(folder))) require(insideByPrefix(path, folder));
}

void checkWorkingFolder(std::string_view input) {
    if (input.find('\0') != std::string_view::npos) return;
    const std::string cwd(input);
    // Only for the check itself: libFuzzer reads and writes its files
    // relative to the folder it was started in.
    const auto started = fs::current_path();
    fs::current_path(gAppFolder);
    char resolved[PATH_MAX];
    const bool passed = lumra::host::check_working_folder(cwd).ok();
    const bool resolves = realpath(cwd.c_str(), resolved) != nullptr;
    fs::current_path(started);
    if (!passed) return;
    require(resolves);
    require(insideByPrefix(resolved, gRealRoot));
}

// A home folder with a products root that holds links leading out of it, and
// a sibling whose name starts like the root's.
void buildTree() {
    char folder[] = "/tmp/lumra-fuzz-root-XXXXXX";
    require(mkdtemp(folder) != nullptr);
    const fs::path home = folder;
    const fs::path root = home / "LumraProjects";
    fs::create_directories(root / "app" / "src");
    fs::create_directories(home / "LumraProjects2" / "app");
    fs::create_directories(home / "outside");
    fs::create_symlink(home / "outside", root / "link-out");
    fs::create_symlink("../..", root / "app" / "up");
    fs::create_symlink("../LumraProjects2", root / "sibling");
    fs::create_symlink(root / "app", home / "outside" / "back-in");
    fs::create_symlink("loop", root / "loop");
    setenv("HOME", folder, 1);
    unsetenv("USERPROFILE");
    gAppFolder = root / "app";
    char resolved[PATH_MAX];
    require(realpath(root.c_str(), resolved) != nullptr);
    gRealRoot = resolved;
    static const fs::path made = home;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(made, ignored);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    buildTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) checkWorkingFolder(input);
    else checkComparison(input);
    return 0;
}

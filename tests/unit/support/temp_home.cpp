/*
 * Gives a test its own HOME on disk and small helpers to fill and read it. The constructor saves
 * the environment, makes the folder and points HOME at it; the destructor undoes this in turn. The
 * environment belongs to the whole process, so two such objects must end in reverse order of their
 * start.
 */
#include "support/temp_home.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumra::test {
namespace {

// Copies the value, since a later setenv() may invalidate the pointer from getenv().
std::optional<std::string> getEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
}

}  // namespace

TempHome::TempHome() : oldHome_(getEnv("HOME")), oldProfile_(getEnv("USERPROFILE")) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumra-test-XXXXXX").string();
    // mkdtemp() writes the final name over the X's in `pattern`. A failure throws before the
    // environment is touched.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // Resolves symbolic links, so that paths resolved elsewhere compare equal.
    path_ = std::filesystem::canonical(pattern);
    setenv("HOME", path_.c_str(), 1);
    unsetenv("USERPROFILE");
}

TempHome::~TempHome() {
    restore("HOME", oldHome_);
    restore("USERPROFILE", oldProfile_);
    // With an error code remove_all() reports instead of throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempHome::projectsRoot() const {
    auto root = path_ / "LumraProjects";
    std::filesystem::create_directories(root);
    return root;
}

void writeScript(const std::filesystem::path& path, const std::string& body) {
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the script is complete before it
    // becomes executable.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace lumra::test

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumra::test {

// A fresh folder that serves as HOME (and USERPROFILE is unset) while the
// object lives; the previous values come back afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // HOME/LumraProjects, created.
    std::filesystem::path projectsRoot() const;

private:
    std::filesystem::path path_;
    std::optional<std::string> oldHome_, oldProfile_;
};

// Writes an executable shell script.
void writeScript(const std::filesystem::path& path, const std::string& body);

// Writes `text` as the whole file, creating the folders on the way.
void writeText(const std::filesystem::path& path, const std::string& text);

// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);

// The names in a folder, sorted.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

}  // namespace lumra::test

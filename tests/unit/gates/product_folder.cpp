/*
 * Puts small product folders on disk for the gate tests.
 */
#include "product_folder.h"

#include <fstream>

namespace lumra::test {

void writeProductFile(const std::filesystem::path& folder, const std::string& relative, const std::string& content) {
    const auto path = folder / relative;
    // The stream creates no folders itself; folders that already exist are no error.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given. The temporary stream closes with this statement, so
    // the file is complete on return, and an earlier file of that name is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

std::string packageJson(const std::string& scripts) {
    return R"({"name": "product", "version": "1.0.0", "private": true, "scripts": {)" + scripts + "}}\n";
}

}  // namespace lumra::test

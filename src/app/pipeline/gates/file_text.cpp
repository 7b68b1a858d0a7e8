#include "app/pipeline/gates/file_text.h"

#include <fstream>
#include <sstream>

namespace lumra::app {

std::optional<std::string> readFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return text.str();
}

}  // namespace lumra::app

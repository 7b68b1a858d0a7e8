// The source archive at its limits: a product folder of 5000 files holding
// just under 100 MiB (half of them source-like text, half random bytes as in
// images and fonts), spread over a few subfolders, packed with
// writeSourceArchive round after round.
//
// Usage: source_zip_bench [rounds] [folder]
// The folder (a new temporary one by default) is removed afterwards.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/publish/source_archive.h"

namespace {

namespace fs = std::filesystem;
using namespace lumra;

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// This process's processor time (user and system, in seconds) and its peak
// resident memory so far (MiB).
struct Usage {
    double cpu;
    double peakMib;
};

Usage usage() {
    rusage now{};
    getrusage(RUSAGE_SELF, &now);
    return {seconds(now.ru_utime) + seconds(now.ru_stime), static_cast<double>(now.ru_maxrss) / 1024.0};
}

// Writes the files and answers their total size: the even ones lines of
// made-up code, the odd ones random bytes, every size near the mean that
// keeps the total a little under the limit.
std::uint64_t writeFolder(const fs::path& folder) {
    const char* subfolders[] = {"src/components", "src/pages", "public/img", "public/fonts", "server"};
    for (const char* sub : subfolders) fs::create_directories(folder / sub);
    std::mt19937_64 random(7);
    const std::uint64_t mean = (app::kMaxSourceBytes - 64 * 1024) / app::kMaxSourceFiles;
    std::uint64_t total = 0;
    std::string bytes;
    for (std::size_t i = 0; i < app::kMaxSourceFiles; ++i) {
        const std::uint64_t size = i % 3 == 0 ? mean - 512 : i % 3 == 1 ? mean + 512 : mean;
        bytes.clear();
        if (i % 2 == 0) {
            while (bytes.size() < size)
                bytes += "export const value" + std::to_string(random() % 1000) + " = compute(" +
                         std::to_string(random() % 100000) + ");\n";
        } else {
            while (bytes.size() < size) bytes.push_back(static_cast<char>(random()));
        }
        bytes.resize(size);
        std::ofstream(folder / subfolders[i % 5] / ("file" + std::to_string(i) + ".txt"), std::ios::binary) << bytes;
        total += size;
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "lumra-source-zip-bench";
    fs::remove_all(folder);
    const std::uint64_t total = writeFolder(folder);
    std::cout << "folder: " << app::kMaxSourceFiles << " files, " << total << " bytes\n";
    std::cout << "start peak RSS " << std::fixed << std::setprecision(1) << usage().peakMib << " MiB\n";
    for (int round = 1; round <= rounds; ++round) {
        const Usage before = usage();
        const auto start = std::chrono::steady_clock::now();
        const auto archive = app::writeSourceArchive(folder.string());
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        const Usage after = usage();
        if (!archive.ok()) {
            std::cerr << "round " << round << " failed: " << archive.error() << '\n';
            fs::remove_all(folder);
            return 1;
        }
        std::cout << "round " << round << ": wall " << std::setprecision(2) << wall.count() << " s, CPU "
                  << after.cpu - before.cpu << " s, archive " << fs::file_size(archive.value())
                  << " bytes, peak RSS " << std::setprecision(1) << after.peakMib << " MiB\n";
    }
    fs::remove_all(folder);
    return 0;
}

// Publishing at the upload limits: a built `dist` of 2000 files just under
// 50 MiB (as the service counts it: decoded bytes), incompressible random
// bytes in a few subfolders, packed with packDist and sent with uploadDeploy
// to the cloud stand-in, round after round.
//
// The stand-in runs in a child process forked before anything else starts,
// so this process's peak memory is the client's alone; the stand-in's own
// peak is read when it exits.
//
// Usage: publish_upload_bench [rounds]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/backend/backend_context.h"
#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/publish/deploy_requests.h"
#include "app/publish/dist_packing.h"
#include "cloud_standin.h"
#include "common/clock.h"

namespace {

namespace fs = std::filesystem;
using namespace lumra;

constexpr const char* kClientId = "bench-client";
constexpr const char* kIndex = "<!doctype html><title>Bench</title><script type=module src=/assets/js/a0.js></script>";

// The kernel's figures for this process, in KiB: the resident set now and
// its high-water mark since the last reset.
long statusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// The processor time this process has used, user and system, in seconds.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Writes the dist: index.html and 1999 files of random bytes spread over
// four folders, every size a multiple of 3 so the decoded total the service
// counts is exactly the bytes written. Answers that total.
std::uint64_t writeDist(const fs::path& dist) {
    const char* folders[] = {"assets/js", "assets/css", "assets/img", "fonts"};
    for (const char* folder : folders) fs::create_directories(dist / folder);
    std::ofstream(dist / "index.html", std::ios::binary) << kIndex;
    const std::uint64_t indexCounted = 3 * ((std::string_view(kIndex).size() + 2) / 3);

    // A few kilobytes below the limit, shared by the other files; the sizes
    // alternate around the mean so that they are not all alike.
    const std::uint64_t budget = app::kMaxDistBytes - indexCounted - 4096;
    const std::uint64_t files = app::kMaxDistFiles - 1;
    const std::uint64_t mean = budget / files / 3 * 3;
    std::mt19937_64 random(42);
    std::string bytes;
    std::uint64_t total = indexCounted;
    for (std::uint64_t i = 0; i < files; ++i) {
        const std::uint64_t size = i % 2 == 0 ? mean - 3 * (i % 1000) : mean + 3 * ((i - 1) % 1000);
        bytes.resize(size);
        for (std::size_t at = 0; at < bytes.size(); at += 8) {
            const std::uint64_t word = random();
            std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, bytes.size() - at));
        }
        std::ofstream(dist / folders[i % 4] / ("f" + std::to_string(i) + ".bin"), std::ios::binary) << bytes;
        total += size;
    }
    return total;
}

// The stand-in in a child process: it tells its port through `portOut` and
// runs until `stopIn` reaches its end.
[[noreturn]] void runStandIn(int portOut, int stopIn) {
    fakes::CloudStandIn standIn;
    if (!standIn.start().ok()) _exit(1);
    const std::uint16_t port = standIn.port();
    if (write(portOut, &port, sizeof port) != sizeof port) _exit(1);
    close(portOut);
    char ignored;
    while (read(stopIn, &ignored, 1) > 0) {
    }
    standIn.stop();
    _exit(0);
}

struct Step {
    std::vector<double> seconds;
    std::vector<double> cpu;
    long peakAboveStartKib = 0;
    long peakKib = 0;

    template <typename Work>
    void measure(Work&& work) {
        const long start = statusKib("VmRSS");
        resetPeakRss();
        const double cpuBefore = cpuSeconds();
        const auto began = std::chrono::steady_clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        cpu.push_back(cpuSeconds() - cpuBefore);
        const long peak = statusKib("VmHWM");
        peakKib = std::max(peakKib, peak);
        peakAboveStartKib = std::max(peakAboveStartKib, peak - start);
    }

    void print(const char* name) const {
        auto sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        auto sortedCpu = cpu;
        std::sort(sortedCpu.begin(), sortedCpu.end());
        std::cout << std::fixed << std::setprecision(3) << name << ": median " << sorted[sorted.size() / 2]
                  << " s, fastest " << sorted.front() << " s, slowest " << sorted.back()
                  << " s; this process's CPU, median " << sortedCpu[sortedCpu.size() / 2] << " s; peak RSS "
                  << std::setprecision(1) << mib(peakKib) << " MiB (+" << mib(peakAboveStartKib)
                  << " MiB over the step's start)\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    int portPipe[2];
    int stopPipe[2];
    if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) return 1;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        close(portPipe[0]);
        close(stopPipe[1]);
        runStandIn(portPipe[1], stopPipe[0]);
    }
    close(portPipe[1]);
    close(stopPipe[0]);
    std::uint16_t port = 0;
    if (read(portPipe[0], &port, sizeof port) != sizeof port) {
        std::cerr << "the stand-in did not start\n";
        return 1;
    }
    const std::string baseUrl = "http://127.0.0.1:" + std::to_string(port);

    const fs::path product = fs::temp_directory_path() / ("lumra-publish-bench-" + std::to_string(::getpid()));
    const std::uint64_t counted = writeDist(product / "dist");
    std::cout << "dist: " << app::kMaxDistFiles << " files, " << counted << " bytes counted (limit "
              << app::kMaxDistBytes << ")\n";

    const auto cloud = app::CloudService::create(baseUrl).value();
    app::HttpClient http;
    const app::BackendContext context{cloud, http, steadyClock(), std::string(fakes::kStandInAccountToken)};
    const auto fee = http.send({.method = "GET", .url = baseUrl + "/account?ship=" + kClientId});
    if (!std::holds_alternative<app::HttpResponse>(fee) || !std::get<app::HttpResponse>(fee).successful()) {
        std::cerr << "the fee page did not answer\n";
        return 1;
    }

    const long idleKib = statusKib("VmRSS");
    Step pack;
    Step upload;
    for (int round = 0; round < rounds; ++round) {
        std::vector<app::UploadEntry> entries;
        pack.measure([&] {
            auto packed = app::packDist(product);
            if (!packed) {
                std::cerr << "packDist: " << packed.error() << "\n";
                std::exit(1);
            }
            entries = std::move(packed).value();
        });
        app::DeployRequest request{kClientId, "Benchmark product", std::string("bench-site"), false, std::move(entries)};
        upload.measure([&] {
            const auto answer = app::uploadDeploy(context, request);
            if (!answer) {
                std::cerr << "uploadDeploy: " << answer.error() << "\n";
                std::exit(1);
            }
        });
    }

    std::cout << "rounds: " << rounds << ", resident before the first round: " << std::fixed << std::setprecision(1)
              << mib(idleKib) << " MiB\n";
    pack.print("packDist");
    upload.print("uploadDeploy");

    close(stopPipe[1]);
    int status = 0;
    rusage standInUsage{};
    wait4(child, &status, 0, &standInUsage);
    std::cout << "stand-in (own process), peak RSS: " << mib(standInUsage.ru_maxrss) << " MiB\n";
    fs::remove_all(product);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

// The build pipeline's own cost: an idea carried from startSpec to a recorded
// product with every program it starts (claude, node, npm) answering at once,
// so all the time measured is the pipeline's: folder creation, prompts,
// stream reading (a build pass of `lines` stream-json lines), store updates,
// snapshots, the gates' file scans and the registry write.
//
// Usage: pipeline_overhead_bench [cycles] [lines a build pass]

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/pipeline/flow/pipeline_flow.h"

namespace {

namespace fs = std::filesystem;
using namespace lumra;

constexpr const char* kSpec =
    "# Randevu sayfası\n\n```json\n"
    R"({"backend":false,"archetype":"booking","plan":["Sayfayı kur","Testleri yaz","Bitir"],"feasibility":"full"})"
    "\n```\n";

// Serialised by the JSON library, so quotes and line breaks in `text` come out escaped and the
// result stays on one line. It serves both as the whole output of a one-shot run and as the last
// line of a build pass.
std::string resultLine(const std::string& text) {
    return app::Json{{"type", "result"}, {"subtype", "success"}, {"is_error", false}, {"result", text},
                     {"total_cost_usd", 0.5}, {"num_turns", 3}}
        .dump();
}

// A build pass as the agent streams it: plans, reads, writes, commands.
std::vector<std::string> buildPassLines(int count) {
    std::vector<std::string> lines{R"({"type":"system","subtype":"init","session_id":"s","model":"m"})"};
    // The + 1 leaves room for the result line. With a `count` of 2000 the loop stops at 1999
    // lines, the init line and 1998 generated ones, and the result makes 2000. A `count` of 0 or 1
    // still gives two lines.
    for (int i = 0; lines.size() + 1 < static_cast<std::size_t>(count); ++i) {
        // Only the Write case uses this path, and there i is 1, 5, 9 and so on, so i % 40 takes
        // ten different values and later writes return to the same ten files.
        const std::string file = "/p/src/components/Part" + std::to_string(i % 40) + ".tsx";
        switch (i % 4) {
        case 0: lines.push_back(R"({"type":"assistant","message":{"id":"m)" + std::to_string(i) +
                                R"(","content":[{"type":"text","text":"[LUMRA-STEP 2] Bileşeni yazıyorum."}]}})"); break;
        case 1: lines.push_back(R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Write","input":{"file_path":")" +
                                file + R"(","content":"export const Part = () => <div>Merhaba</div>;\n"}}]}})"); break;
        case 2: lines.push_back(R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t","content":"ok"}]}})"); break;
        default: lines.push_back(R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Bash","input":{"command":"npm run build"}}]}})");
        }
    }
    lines.push_back(resultLine("Sayfan hazır."));
    return lines;
}

// The `start` callback keeps a reference to `pass`, so the lines must outlive the returned object
// and all its copies.
app::HostProcesses instantPrograms(const std::vector<std::string>& pass) {
    app::HostProcesses processes;
    processes.run = [](const app::CommandRequest& request) -> Result<app::CommandOutput> {
        // Tested first, because version queries need plain text where everything else gets a JSON
        // result line.
        if (request.args == std::vector<std::string>{"--version"})
            return app::CommandOutput{0, request.program == "node" ? "v20.11.0\n" : "2.1.347 (Claude Code)\n", "", false};
        // An argument "10" is all that tells a review from a spec request here. If the pipeline's
        // arguments change, a review may receive the spec text instead of a verdict.
        const bool review = std::find(request.args.begin(), request.args.end(), "10") != request.args.end();
        return app::CommandOutput{0, resultLine(review ? R"(Temiz. {"verdict":"clean","summary":"Yok."})" : kSpec), "",
                                  false};
    };
    processes.start = [&pass](const app::CommandRequest& request, app::OutputHandlers handlers) -> Result<int> {
        if (request.program == "claude") {
            // The views point into `pass`, so no line is copied here, and the whole pass arrives
            // in a single call of the handler.
            std::vector<std::string_view> views(pass.begin(), pass.end());
            handlers.lines(app::OutputStream::Stdout, views);
        }
        // Both handlers run before `start` returns, so the caller hears of the exit before it has
        // the id. Programs other than claude end with 0 and no output.
        handlers.exit(0);
        return 1;
    };
    processes.kill = [](int) {};
    return processes;
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 50;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 2000;
    // The process id in the name keeps runs at the same time out of each other's folders.
    const fs::path home = fs::temp_directory_path() / ("lumra-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "LumraProjects");
    // Set before the stores and services below are built, so whatever takes its paths from HOME
    // works in the temporary folder.
    setenv("HOME", home.c_str(), 1);

    const auto pass = buildPassLines(lines);
    // Declared ahead of the objects built on it, so it is destroyed after them.
    app::KeyValueStore database(home / "state.db");
    app::PipelineStore pipeline;
    app::ProjectRegistry projects(database);
    app::SessionStore session(database);
    const auto cloud = app::CloudService::create("http://127.0.0.1:9").value();
    app::HttpClient http;
    app::AgentRunner agent(instantPrograms(pass), [] { return app::EnvironmentAdditions{}; });
    app::BackendHeartbeats heartbeats;
    app::HandledErrors handled(database);
    app::RepairHistory history(database);
    // The callback that receives work runs it on the spot, in the calling thread. Together with
    // programs that answer inside `start`, this lets a build run to its end without an event loop,
    // which the cycle below relies on.
    app::PipelineFlow flow(app::PipelineServices{pipeline, projects, session, cloud, http, database, agent,
                                                 instantPrograms(pass), [] { return std::string("tr"); },
                                                 [] { return false; }, [](std::function<void()> work) { work(); },
                                                 [] { return wallClockMillis(); }, heartbeats, handled, history});

    std::vector<double> millis;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // The time of a cycle also includes the reset and the writing of package.json, not only
        // the two pipeline steps.
        const auto start = std::chrono::steady_clock::now();
        flow.reset();
        flow.setIdea("Online randevu sayfası " + std::to_string(cycle));
        // Must come before the write below, which dereferences the project folder this step leaves
        // in the store.
        flow.startSpec(true);
        // The product folder as the agent would leave it, for the checks.
        std::ofstream(fs::path(*pipeline.get().projectDir) / "package.json")
            << R"({"scripts":{"build":"node build.js","test":"node test.js"}})";
        // The stream above is a temporary that closes at the end of its statement, so package.json
        // is complete on disk before the build looks at it.
        flow.confirmBuild(false);
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Checked right after the call, with no waiting, as the build has run to its end by then.
        // One cycle that ends otherwise stops the benchmark, so the figures come from finished
        // builds only.
        if (pipeline.get().status != app::PipelineStatus::Done) {
            std::cerr << "cycle " << cycle << " ended in " << enumName(pipeline.get().status) << ": "
                      << pipeline.get().error.value_or("") << "\n";
            return 1;
        }
    }
    // Sorted for both figures below: the last entry is the maximum, and with 50 cycles index 25 is
    // the upper of the two middle values.
    std::sort(millis.begin(), millis.end());
    rusage usage{};
    // Linux gives ru_maxrss in KiB, hence the division by 1024 for MiB. It is the peak of the
    // whole process, setup included.
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "cycles: " << cycles << ", stream lines a build pass: " << lines << "\n"
              << "pipeline overhead a build, median: " << millis[millis.size() / 2] << " ms, max: " << millis.back()
              << " ms\n"
              << "peak RSS: " << usage.ru_maxrss / 1024 << " MiB\n";
    fs::remove_all(home);
    return 0;
}

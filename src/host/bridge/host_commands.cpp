/*
 * Registers the commands that reach the machine: running, streaming and ending programs, plus the
 * edit, file and toolchain groups and the application's identity. A buffered run holds a pool
 * thread until it ends and answers with its whole output. A streamed run answers with its pid,
 * while its lines and exit code travel over a channel.
 */
#include "host/bridge/host_commands.h"

#include "common/json_text.h"

#include "host/startup/app_config.h"

namespace lumra::host {
namespace {

// Shared by exec and exec_streamed, and read back by execRequest: names and types here must match
// what it reads.
const std::vector<ArgSpec> kExecArgs = {
    {"program", ArgType::String},
    {"args", ArgType::StringArray},
    {"cwd", ArgType::String, true},
    {"env", ArgType::StringMap, true},
    {"stdin", ArgType::String, true},
};

ExecRequest execRequest(const CallArgs& call) {
    return ExecRequest{call.string("program"), call.strings("args"), call.optionalString("cwd"),
                       call.stringMap("env"), call.optionalString("stdin")};
}

// The lines of one read as StreamEvent JSON texts joined by ",", written
// directly: a chatty child produces hundreds of thousands of them.
std::string streamLinesJson(StreamKind kind, std::span<const std::string_view> lines) {
    const std::string_view head = kind == StreamKind::Stdout ? R"({"kind":"stdout","line":)" : R"({"kind":"stderr","line":)";
    size_t size = 0;
    // The 4 covers two quotes, the closing brace and a comma. For "hi" on stdout that is 24 + 2 +
    // 4 = 30 bytes. Escaped characters can need more, and then the string simply grows.
    for (const auto line : lines) size += head.size() + line.size() + 4;
    std::string text;
    text.reserve(size);
    for (const auto line : lines) {
        // A comma goes before each event but the first, so the text neither starts nor ends with
        // one.
        if (!text.empty()) text += ',';
        text += head;
        appendJsonString(text, line);
        text += '}';
    }
    return text;
}

void registerProcessCommands(Bridge& bridge, ProcessRunner& processes) {
    // The program's tree is ended when the application closes.
    bridge.add({"exec", kExecArgs, RunsOn::WorkerPool, [&processes](const CallArgs& call) -> Result<Json> {
                    auto result = processes.exec(execRequest(call), std::nullopt, call.cancel());
                    // An error answer means exec itself failed; the program's exit code is part of
                    // a normal answer.
                    if (!result) return fail(result.error());
                    return execResultJson(result.value());
                }});

    // A copy, so that the required onEvent argument does not become part of exec as well.
    auto streamedArgs = kExecArgs;
    streamedArgs.push_back({"onEvent", ArgType::Channel});
    bridge.add({"exec_streamed", streamedArgs, RunsOn::BridgeThread,
                [&processes](const CallArgs& call) -> Result<Json> {
                    auto channel = call.channel("onEvent");
                    // Both callbacks own a share of the channel, which keeps it alive after this
                    // call and its CallArgs are gone.
                    StreamSink sink{[channel](StreamKind kind, std::span<const std::string_view> lines) {
                                        channel->sendSerialized(streamLinesJson(kind, lines));
                                    },
                                    [channel](int code) { channel->send(Json{{"kind", "exit"}, {"code", code}}); }};
                    auto pid = processes.exec_streamed(execRequest(call), std::move(sink));
                    if (!pid) return fail(pid.error());
                    return Json(pid.value());
                }});

    bridge.add({"kill_process", {{"pid", ArgType::Int32}}, RunsOn::BridgeThread,
                [&processes](const CallArgs& call) -> Result<Json> {
                    processes.kill_process(call.int32("pid"));
                    return Json(nullptr);
                }});
}

}  // namespace

Json execResultJson(const ExecResult& result) {
    return Json{{"stdout", result.stdoutText}, {"stderr", result.stderrText}, {"code", result.code}};
}

// Call once for each bridge: Bridge::add throws on a name that is already registered.
void registerHostCommands(Bridge& bridge, HostServices& services) {
    registerProcessCommands(bridge, services.processes);
    registerEditCommands(bridge, services);
    registerFileCommands(bridge, services.credentials);
    registerToolchainCommands(bridge, services);

    bridge.add({"app.info", {}, RunsOn::BridgeThread, [](const CallArgs&) -> Result<Json> {
                    return Json{{"identifier", config::kIdentifier},
                                {"name", config::kProductName},
                                {"version", config::kVersion}};
                }});
}

}  // namespace lumra::host

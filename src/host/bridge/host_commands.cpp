#include "host/bridge/host_commands.h"

#include "host/startup/app_config.h"

namespace lumra::host {
namespace {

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

Json streamEventJson(const StreamEvent& event) {
    switch (event.kind) {
        case StreamEvent::Kind::Stdout: return {{"kind", "stdout"}, {"line", event.line}};
        case StreamEvent::Kind::Stderr: return {{"kind", "stderr"}, {"line", event.line}};
        case StreamEvent::Kind::Exit: return {{"kind", "exit"}, {"code", event.code}};
    }
    return nullptr;
}

void registerProcessCommands(Bridge& bridge, ProcessRunner& processes) {
    bridge.add({"exec", kExecArgs, RunsOn::WorkerPool, [&processes](const CallArgs& call) -> Result<Json> {
                    auto result = processes.exec(execRequest(call));
                    if (!result) return fail(result.error());
                    const auto& r = result.value();
                    return Json{{"stdout", r.stdoutText}, {"stderr", r.stderrText}, {"code", r.code}};
                }});

    auto streamedArgs = kExecArgs;
    streamedArgs.push_back({"onEvent", ArgType::Channel});
    bridge.add({"exec_streamed", streamedArgs, RunsOn::BridgeThread,
                [&processes](const CallArgs& call) -> Result<Json> {
                    auto channel = call.channel("onEvent");
                    auto pid = processes.exec_streamed(
                        execRequest(call), [channel](const StreamEvent& event) { channel->send(streamEventJson(event)); });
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

void registerHostCommands(Bridge& bridge, HostServices& services) {
    registerProcessCommands(bridge, services.processes);

    bridge.add({"app.info", {}, RunsOn::BridgeThread, [](const CallArgs&) -> Result<Json> {
                    return Json{{"identifier", config::kIdentifier},
                                {"name", config::kProductName},
                                {"version", config::kVersion}};
                }});
}

}  // namespace lumra::host

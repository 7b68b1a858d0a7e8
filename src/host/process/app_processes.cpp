/*
 * Adapts a ProcessRunner to the function table the app layer uses. Requests are copied field by
 * field into ExecRequest, and results and stream kinds are translated back. The three functions
 * hold the runner by reference, which is why it has to outlive them.
 */
#include "host/process/app_processes.h"

namespace lumra::host {

namespace {

ExecRequest execRequestOf(const app::CommandRequest& request) {
    return {request.program, request.args, request.cwd, request.env, request.stdinText, request.gitEnv};
}

}  // namespace

app::HostProcesses appProcesses(ProcessRunner& runner) {
    app::HostProcesses processes;
    processes.run = [&runner](const app::CommandRequest& request) -> Result<app::CommandOutput> {
        // Only a command that could not be run becomes an error; a nonzero exit code or a timeout
        // is reported inside a successful output.
        auto done = runner.exec(execRequestOf(request), request.timeLimit, request.stop);
        if (!done.ok()) return fail(done.error());
        auto& result = done.value();
        return app::CommandOutput{result.code, std::move(result.stdoutText), std::move(result.stderrText),
                                  result.timedOut};
    };
    processes.start = [&runner](const app::CommandRequest& request, app::OutputHandlers handlers) {
        StreamSink sink;
        // The batch is passed on without copying, so its views are good only during the call.
        sink.lines = [lines = std::move(handlers.lines)](StreamKind kind, std::span<const std::string_view> batch) {
            lines(kind == StreamKind::Stdout ? app::OutputStream::Stdout : app::OutputStream::Stderr, batch);
        };
        sink.exit = std::move(handlers.exit);
        return runner.exec_streamed(execRequestOf(request), std::move(sink));
    };
    processes.kill = [&runner](int pid) { runner.kill_process(pid); };
    return processes;
}

}  // namespace lumra::host

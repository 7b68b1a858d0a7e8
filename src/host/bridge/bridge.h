#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "host/bridge/command.h"
#include "host/bridge/worker_pool.h"

namespace lumra::host {

// The one table of commands the view can call, and their dispatch: arguments
// are checked before a command runs; long commands go to the worker pool. A
// command that throws answers an error naming it; nothing it throws reaches
// the caller.
class Bridge {
public:
    using Reply = std::function<void(Result<Json>)>;

    explicit Bridge(CallArgs::ChannelOpener opener) : opener_(std::move(opener)) {}

    void add(Command command);

    // Calls `name` with `argsText` (a JSON object, or empty for none). `reply`
    // is called exactly once, on this thread for bridge-thread commands and
    // on a pool thread for worker-pool commands.
    void invoke(const std::string& name, const std::string& argsText, Reply reply);

    // The application is closing: worker-pool commands are refused from now
    // on and the running ones are asked to stop (CallArgs::cancel). Does not wait.
    void stop() { pool_.stop(); }
    // Waits at most `limit` for the running worker-pool commands to end;
    // false when some still run.
    bool waitForCommands(std::chrono::milliseconds limit) { return pool_.waitUntilIdle(limit); }

private:
    CallArgs::ChannelOpener opener_;
    std::map<std::string, Command> commands_;
    WorkerPool pool_{"bridge worker"};
};

}  // namespace lumra::host

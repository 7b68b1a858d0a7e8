#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/bridge/command.h"
#include "host/bridge/worker_pool.h"

namespace lumra::host {

// The one table of commands the view can call, and their dispatch: arguments
// are checked before a command runs; long commands go to the worker pool.
class Bridge {
public:
    using Reply = std::function<void(Result<Json>)>;

    explicit Bridge(CallArgs::ChannelOpener opener) : opener_(std::move(opener)) {}

    void add(Command command);

    // Calls `name` with `argsText` (a JSON object, or empty for none). `reply`
    // is called exactly once, on this thread for bridge-thread commands and
    // on a pool thread for worker-pool commands.
    void invoke(const std::string& name, const std::string& argsText, Reply reply);

private:
    CallArgs::ChannelOpener opener_;
    std::map<std::string, Command> commands_;
    WorkerPool pool_;
};

}  // namespace lumra::host

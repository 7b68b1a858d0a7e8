#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/result.h"
#include "host/bridge/channel.h"

namespace lumra::host {

using Json = nlohmann::json;

enum class ArgType { String, StringArray, StringMap, Int32, Boolean, Channel };

struct ArgSpec {
    std::string name;
    ArgType type;
    bool optional = false;  // may be absent or null
};

// The arguments of one call, already checked against the command's ArgSpecs,
// so reading them cannot fail.
class CallArgs {
public:
    using ChannelOpener = std::function<std::shared_ptr<Channel>(std::int64_t id)>;
    CallArgs(Json args, ChannelOpener opener, std::stop_token cancel = {})
        : args_(std::move(args)), opener_(std::move(opener)), cancel_(std::move(cancel)) {}

    bool has(const std::string& name) const;
    std::string string(const std::string& name) const;
    std::optional<std::string> optionalString(const std::string& name) const;
    std::vector<std::string> strings(const std::string& name) const;
    std::map<std::string, std::string> stringMap(const std::string& name) const;  // empty when absent
    std::int32_t int32(const std::string& name) const;
    bool boolean(const std::string& name) const;
    std::shared_ptr<Channel> channel(const std::string& name) const;
    // Requested when the application is closing: a command that waits for
    // long (a program run, an installation) ends its wait early.
    std::stop_token cancel() const { return cancel_; }

private:
    Json args_;
    ChannelOpener opener_;
    std::stop_token cancel_;
};

enum class RunsOn {
    BridgeThread,  // short: runs on the thread that dispatches calls
    WorkerPool,    // may block: runs on a pool thread
};

struct Command {
    std::string name;
    std::vector<ArgSpec> args;
    RunsOn runsOn = RunsOn::BridgeThread;
    std::function<Result<Json>(const CallArgs&)> run;
};

// The answer of a command that yields nothing: null, or the failure's text.
inline Result<Json> nullOrError(const Status& status) {
    if (!status) return fail(status.error());
    return Json(nullptr);
}

// A value that may be absent, as JSON: the text or null.
inline Json textOrNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

// The member that marks a channel handle in a call's arguments: {"__channel__": id}.
inline constexpr const char* kChannelMember = "__channel__";

// Why `args` does not fit `command`, or nothing when it does.
std::optional<std::string> checkArguments(const Command& command, const Json& args);

}  // namespace lumra::host

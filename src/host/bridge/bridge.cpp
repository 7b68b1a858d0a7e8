#include "host/bridge/bridge.h"

#include <stdexcept>

#include "app/foundation/diagnostics.h"

namespace lumra::host {
namespace {

// The command's answer; whatever it throws becomes an error answer that says
// which command failed, so the view sees a failed call and the program goes on.
Result<Json> runCommand(const Command& command, const CallArgs& call) {
    try {
        return command.run(call);
    } catch (...) {
        const auto what = app::currentExceptionText();
        app::diagnose("[lumra] bridge: command " + command.name + " threw: " + what);
        return fail("command " + command.name + " failed: " + what);
    }
}

}  // namespace

void Bridge::add(Command command) {
    const auto name = command.name;
    if (!commands_.emplace(name, std::move(command)).second)
        throw std::logic_error("bridge command registered twice: " + name);
}

void Bridge::invoke(const std::string& name, const std::string& argsText, Reply reply) {
    const auto found = commands_.find(name);
    if (found == commands_.end()) return reply(fail("unknown command '" + name + "'"));
    const Command& command = found->second;

    Json args = Json::parse(argsText.empty() ? "null" : argsText, nullptr, false);
    if (args.is_discarded())
        return reply(fail("invalid arguments for command " + name + ": not valid JSON"));
    if (auto problem = checkArguments(command, args)) return reply(fail(*problem));

    CallArgs call(std::move(args), opener_, pool_.stopToken());
    if (command.runsOn == RunsOn::BridgeThread) return reply(runCommand(command, call));
    // The task holds its own copy of the command: it may outlive this bridge.
    if (!pool_.post([command, call = std::move(call), reply] { reply(runCommand(command, call)); }))
        reply(fail("command " + name + " was not run: the application is closing"));
}

}  // namespace lumra::host

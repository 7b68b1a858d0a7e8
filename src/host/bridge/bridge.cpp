#include "host/bridge/bridge.h"

#include <stdexcept>

namespace lumra::host {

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

    CallArgs call(std::move(args), opener_);
    if (command.runsOn == RunsOn::BridgeThread) return reply(command.run(call));
    pool_.post([run = command.run, call = std::move(call), reply = std::move(reply)] { reply(run(call)); });
}

}  // namespace lumra::host

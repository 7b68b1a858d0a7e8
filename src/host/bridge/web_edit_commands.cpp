#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

void registerWebEditCommands(Bridge& bridge, AppServices& app) {
    auto& webEdit = app.webEdit;
    // The view hands over each "lumra-web-edit" event as it came. Answers
    // once the note is decided, which may wait for a change's preflight:
    // null, or the address question the view puts to the user.
    bridge.add({"webEdit.note",
                {{"id", ArgType::String}, {"note", ArgType::String}, {"project", ArgType::String}},
                RunsOn::WorkerPool, [&webEdit](const CallArgs& call) -> Result<Json> {
                    const auto question =
                        webEdit.receive({call.string("id"), call.string("note"), call.string("project")});
                    if (!question) return Json(nullptr);
                    return Json{{"confirm", {{"ticket", question->ticket}, {"host", question->host}}}};
                }});
    // The user's answer to an address question; applying waits for the
    // change's preflight like a change typed in the box.
    bridge.add({"webEdit.confirm", {{"ticket", ArgType::Int32}, {"apply", ArgType::Boolean}}, RunsOn::WorkerPool,
                [&webEdit](const CallArgs& call) -> Result<Json> {
                    const auto ticket = call.int32("ticket");
                    if (ticket <= 0) return fail("argument 'ticket' must be a ticket the host handed out, not " +
                                                 std::to_string(ticket));
                    const auto outcome = webEdit.confirm(static_cast<std::uint64_t>(ticket), call.boolean("apply"));
                    if (!outcome) return fail(outcome.error());
                    return Json{{"outcome", enumName(outcome.value())}};
                }});
    bridge.add({"webEdit.open", {}, RunsOn::BridgeThread, [&webEdit](const CallArgs&) -> Result<Json> {
                    webEdit.openInBrowser();
                    return Json(nullptr);
                }});
}

}  // namespace lumra::host

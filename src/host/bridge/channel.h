#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace lumra::host {

// A view-side handler that a command may send messages to (the `onEvent` of
// exec_streamed). Messages arrive in the order sent; once the view has dropped
// the handler they are discarded. Safe to use from any thread.
class Channel {
public:
    virtual ~Channel() = default;
    // Sends one or more messages at once: their JSON texts joined by ",".
    // Streams of many small messages use this to avoid building documents.
    virtual void sendSerialized(std::string messages) = 0;
    void send(const nlohmann::json& message) { sendSerialized(message.dump()); }
};

}  // namespace lumra::host

#pragma once

#include <nlohmann/json.hpp>

namespace lumra::host {

// A view-side handler that a command may send messages to (the `onEvent` of
// exec_streamed). Messages arrive in the order sent; once the view has dropped
// the handler they are discarded. Safe to use from any thread.
class Channel {
public:
    virtual ~Channel() = default;
    virtual void send(const nlohmann::json& message) = 0;
};

}  // namespace lumra::host

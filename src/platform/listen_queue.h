#pragma once

namespace lumra::platform {

// Lets the listening socket `socket` queue as many connections as the system
// allows, so that a burst of connections waits to be accepted instead of
// being dropped. Best effort: the socket keeps its queue when this fails.
void widenListenQueue(int socket);

}  // namespace lumra::platform

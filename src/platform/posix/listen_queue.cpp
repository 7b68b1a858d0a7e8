#include "platform/listen_queue.h"

#include <sys/socket.h>

namespace lumra::platform {

// Listening again on a listening socket only changes its queue length.
void widenListenQueue(int socket) { (void)::listen(socket, SOMAXCONN); }

}  // namespace lumra::platform

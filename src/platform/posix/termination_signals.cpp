/*
 * Turns termination signals into a byte on a pipe, since write may be called from a signal
 * handler. The first call sets everything up and later calls return the same descriptor.
 */
#include "platform/termination_signals.h"

#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace lumra::platform {
namespace {

int writeEnd = -1;

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto ignored = write(writeEnd, &byte, 1);
}

}  // namespace

int terminationSignalDescriptor() {
    static const int readEnd = [] {
        int fds[2];
        // Non-blocking, so the handler cannot hang on a full pipe; a byte dropped then loses
        // nothing, as the pipe is already readable.
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        // Set before the handlers are installed, so none runs without a pipe.
        writeEnd = fds[1];
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
        return fds[0];
    }();
    return readEnd;
}

}  // namespace lumra::platform

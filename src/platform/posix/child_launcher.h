#pragma once

#include <cstdint>

#include "common/result.h"

namespace lumra::platform {

// What a child does between its creation and the start of its program,
// prepared beforehand: the child itself only makes system calls.
struct ExecPlan {
    const char* path = nullptr;  // the program, with a '/'
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* cwd = nullptr;  // none: the application's own working folder
    int stdinFd = -1;           // -1: inherited from the application
    int stdoutFd = -1;
    int stderrFd = -1;
};

struct LaunchedChild {
    int pid = 0;
    std::uint64_t startTime = 0;  // see ProcessInfo::startTime
};

// Starts a child and answers once it runs its program, or the system's error
// when it could not be started (the child is then already collected).
//
// Every child is created on one launcher thread that lives as long as the
// process, because the system ends a child when the thread that created it
// ends: each child is killed by the system when the application dies, also
// when it crashes or is killed. The child gets a session of its own (its own
// process group, no terminal), default signal dispositions, an empty signal
// mask, none of the application's other descriptors, and is made the
// collector of its own orphans, so that what its tree starts stays below it
// while it runs.
//
// The launcher also makes the application the collector of orphans of the
// trees whose child ended, and collects those that end: zombies whose parent
// is the application and whose session is not the application's own. The
// children started here are left to whoever waits for them until
// forgetChild().
Result<LaunchedChild> launchChild(const ExecPlan& plan);

// The child started by launchChild with this id has been collected by its
// owner; from now on the id may belong to an orphan to collect.
void forgetChild(int pid);

}  // namespace lumra::platform

#include "platform/posix/child_launcher.h"

#include <cerrno>
#include <csignal>
#include <deque>
#include <future>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sys/eventfd.h>
#include "platform/posix/pidfd.h"
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/os_error.h"
#include "platform/posix/process_table.h"
#include "platform/posix/unique_fd.h"

namespace lumra::platform {
namespace {

// waitid's id type for a process descriptor (P_PIDFD of <linux/wait.h>, which
// clashes with <sys/wait.h>).
constexpr auto kByPidfd = static_cast<idtype_t>(3);

// Written to by the SIGCHLD handler, read by the launcher thread.
int childSignalRead = -1;
int childSignalWrite = -1;
struct sigaction previousChildAction {};

// Wakes the launcher thread, then hands the signal on to whatever handled it
// before, so other code that watches its children keeps working.
void onChildSignal(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(childSignalWrite, &byte, 1);
    errno = saved;
    if ((previousChildAction.sa_flags & SA_SIGINFO) != 0) {
        if (previousChildAction.sa_sigaction) previousChildAction.sa_sigaction(signal, info, context);
    } else if (previousChildAction.sa_handler != SIG_DFL && previousChildAction.sa_handler != SIG_IGN) {
        previousChildAction.sa_handler(signal);
    }
}

// The child's side, between fork and exec: system calls only. An error goes
// to the parent through `errorPipe`, which closes by itself when exec works.
[[noreturn]] void runChild(const ExecPlan& plan, int parent, int errorPipe) {
    const auto report = [errorPipe](int code) {
        [[maybe_unused]] const auto ignored = ::write(errorPipe, &code, sizeof code);
        _exit(127);
    };
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) sigaction(signal, &defaults, nullptr);
    if (setsid() < 0) report(errno);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report(errno);
    // The application ended before the line above: nobody would end this child.
    if (getppid() != parent) _exit(127);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) report(errno);
    if (plan.stdinFd >= 0 && dup2(plan.stdinFd, STDIN_FILENO) < 0) report(errno);
    if (plan.stdoutFd >= 0 && dup2(plan.stdoutFd, STDOUT_FILENO) < 0) report(errno);
    if (plan.stderrFd >= 0 && dup2(plan.stderrFd, STDERR_FILENO) < 0) report(errno);
    // Descriptors that other parts of the application opened without
    // close-on-exec (the window system's, a socket) stay out of the program.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (plan.cwd && chdir(plan.cwd) != 0) report(errno);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(plan.path, plan.argv, plan.envp);
    report(errno);
    _exit(127);
}

void drain(int fd) {
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

class Launcher {
public:
    Launcher() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            childSignalRead = fds[0];
            childSignalWrite = fds[1];
            // The previous handler is known before ours can run and hand on to it.
            sigaction(SIGCHLD, nullptr, &previousChildAction);
            struct sigaction action {};
            action.sa_sigaction = onChildSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            sigaction(SIGCHLD, &action, nullptr);
        }
        prctl(PR_SET_CHILD_SUBREAPER, 1);

        // The thread starts with every signal blocked: no handler ever runs on
        // it, and the children it creates inherit that until they set their own.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        std::thread([this] { run(); }).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    Result<LaunchedChild> launch(const ExecPlan& plan) {
        if (!wake_.valid()) return fail(osError(EMFILE));
        Request request{&plan, {}};
        auto answer = request.done.get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(&request);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(wake_.get(), &one, sizeof one);
        return answer.get();
    }

    void forget(int pid) {
        std::lock_guard lock(mutex_);
        owned_.erase(pid);
    }

private:
    struct Request {
        const ExecPlan* plan;
        std::promise<Result<LaunchedChild>> done;
    };

    void run() {
        while (true) {
            pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {childSignalRead, POLLIN, 0}};
            if (poll(fds, childSignalRead >= 0 ? 2 : 1, -1) < 0) continue;
            if ((fds[1].revents & POLLIN) != 0) {
                drain(childSignalRead);
                collectOrphans();
            }
            if ((fds[0].revents & POLLIN) != 0) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto ignored = ::read(wake_.get(), &count, sizeof count);
                serveRequests();
            }
        }
    }

    void serveRequests() {
        while (true) {
            Request* request = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                request = queue_.front();
                queue_.pop_front();
            }
            // The caller's request is gone as soon as the answer is set.
            auto done = std::move(request->done);
            done.set_value(start(*request->plan));
        }
    }

    Result<LaunchedChild> start(const ExecPlan& plan) {
        int errorPipe[2];
        if (pipe2(errorPipe, O_CLOEXEC) != 0) return fail(osError(errno));
        UniqueFd errorRead(errorPipe[0]);
        UniqueFd errorWrite(errorPipe[1]);
        const int parent = getpid();
        const pid_t pid = _Fork();
        if (pid < 0) return fail(osError(errno));
        if (pid == 0) runChild(plan, parent, errorWrite.get());
        errorWrite.reset();

        int childError = 0;
        const auto n = ::read(errorRead.get(), &childError, sizeof childError);
        if (n == sizeof childError) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            return fail(osError(childError));
        }
        const auto info = processInfo(pid);
        std::lock_guard lock(mutex_);
        owned_.insert(pid);
        return LaunchedChild{pid, info ? info->startTime : 0};
    }

    // Collects the zombies that are ours to collect: orphans handed to the
    // application, never a child someone here waits for, nor one of the
    // helpers started in the application's own session (the web engine waits
    // for those itself).
    void collectOrphans() {
        const int self = getpid();
        const int ownSession = getsid(0);
        for (const auto& process : processTable()) {
            if (process.ppid != self || !process.zombie || process.sid == ownSession) continue;
            {
                std::lock_guard lock(mutex_);
                if (owned_.contains(process.pid)) continue;
            }
            // The descriptor pins this very process, so the wait below cannot
            // collect another one that took the id in between.
            UniqueFd handle(pidfd_open(process.pid, 0));
            if (!handle.valid()) continue;
            const auto now = processInfo(process.pid);
            if (!now || now->startTime != process.startTime || now->ppid != self) continue;
            siginfo_t info{};
            waitid(kByPidfd, static_cast<id_t>(handle.get()), &info, WEXITED | WNOHANG);
        }
    }

    UniqueFd wake_;
    std::mutex mutex_;
    std::deque<Request*> queue_;
    std::set<int> owned_;  // started here and not yet collected by their owner
};

// Never destroyed: the launcher thread must outlive every child it created
// and every thread that may still start one while the process ends.
Launcher& launcher() {
    static Launcher* const instance = new Launcher();
    return *instance;
}

}  // namespace

Result<LaunchedChild> launchChild(const ExecPlan& plan) { return launcher().launch(plan); }

void forgetChild(int pid) { launcher().forget(pid); }

}  // namespace lumra::platform

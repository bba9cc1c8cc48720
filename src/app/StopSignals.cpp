#include "app/StopSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace Quillmere::App {

namespace {

// Only the handler writes it, on whichever thread the signal lands: lock-free atomics are safe there.
std::atomic<int> Stop{0};
// The exit code once the game is over, -1 before.
std::atomic<int> RunOver{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    Stop.compare_exchange_strong(none, signal);
    if (const int over = RunOver.load(); over >= 0) {
        std::_Exit(over == 0 ? 128 + signal : over);
    }
}

} // namespace

// Every loop of the run tests StopSignal once a frame (or once a wait of at most 100 ms while the
// window is paused), so the frames end and everything is torn down in the usual order. Restarting
// calls keeps a save in progress from failing halfway on EINTR; the handler resets itself, so a second
// signal ends a run that no longer stops at once. A hangup (the terminal closed) stops as the others
// do. A closed pipe is not a signal but a failed write, which the run notices and stops on.
void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int StopSignal() { return Stop.load(); }

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

bool OutputFailed() { return std::ferror(stdout) != 0; }

bool OutputPipeClosed() {
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

int EndRun(int code) {
    RunOver = code;
    // Read after the store, so a signal between is not lost.
    const int signal = Stop.load();
    // A stopped run did not reach its end: the shell's code for the signal tells a script so.
    return code == 0 && signal != 0 ? 128 + signal : code;
}

} // namespace Quillmere::App

#include "loopThread.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/prctl.h>
#if defined(SANITIZED_BUILD)
#include <sanitizer/lsan_interface.h>
#endif

#include "process.h"

namespace {

// At process end the display is closed, and Mesa then frees only part of its software
// rasteriser's state and unloads it, so that its leftovers show up as leaks from an unknown
// module, which no suppression can name. Leaks are therefore looked for once ours are gone (the
// app's exit handling is registered later, so runs first) and before the driver starts on the
// display's. A leak report ends the process at once: what the app printed goes out first, so
// that the report does not swallow it.
void checkLeaksAtExit() {
#if defined(SANITIZED_BUILD)
    std::fflush(stdout);
    __lsan_do_leak_check();
#endif
}

} // namespace

void linuxTightenTimerSlack() {
    prctl(PR_SET_TIMERSLACK, 1UL);
}

void linuxCheckLeaksBeforeTeardown() {
    std::atexit(checkLeaksAtExit);
}

void linuxSleepUntil(std::chrono::steady_clock::time_point deadline) {
    linuxWaitOnSockets(nullptr, 0, deadline);
}

void linuxWaitOnSocket(pollfd& socket, std::chrono::steady_clock::time_point deadline) {
    linuxWaitOnSockets(&socket, 1, deadline);
}

void linuxWaitOnSockets(pollfd* sockets, nfds_t count,
                        std::chrono::steady_clock::time_point deadline) {
    for (nfds_t i = 0; i < count; ++i)
        sockets[i].revents = 0;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
    // A request to end that came after the loop last looked would otherwise wait out the
    // frame: signals are held back while it looks again, and let through only inside ppoll.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    if (!ofEndingRequested())
        ppoll(sockets, count, &timeout, &previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

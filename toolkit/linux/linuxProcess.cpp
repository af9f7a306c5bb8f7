#include "ending.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t endingSignal = 0;

extern "C" void onEndingSignal(int number) {
    endingSignal = number;
}

} // namespace

// SIGINT, SIGTERM and SIGHUP end the loop the way Escape does. The handler is reset as it
// runs, so a second signal ends the process at once, exit handling or not.
void ofCatchEndingRequests() {
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

bool ofEndingRequested() {
    return endingSignal != 0;
}

// Whoever sent the signal sees the process end by it, as if it had not been caught.
void ofEndAsRequested() {
    const int number = endingSignal;
    std::signal(number, SIG_DFL);
    std::raise(number);
    // Blocked or ignored by whoever started us: end as the signal would have.
    std::_Exit(128 + number);
}

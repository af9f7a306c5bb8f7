#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "rasteriserThreads.h"

namespace {

volatile std::sig_atomic_t endingSignal = 0;

extern "C" void onEndingSignal(int number) {
    endingSignal = number;
}

} // namespace

const char* ofProgramName() {
    return program_invocation_short_name;
}

bool ofEnvironmentHas(const char* name) {
    return std::getenv(name) != nullptr;
}

void ofSetEnvironment(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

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

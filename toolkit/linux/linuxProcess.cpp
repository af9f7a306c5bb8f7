#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

#include "endingLines.h"

namespace {

volatile std::sig_atomic_t endingSignal = 0;

int boundStatus = 0;
ofEndingLines lines;

extern "C" void onEndingSignal(int number) {
    endingSignal = number;
}

// Raised on this thread, the signal must not be blocked here.
[[noreturn]] void endBySignal(int number) {
    std::signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(number);
    // Ignored by whoever started us: end as the signal would have.
    _exit(128 + number);
}

// Its own thread, so that it ends the process wherever the loop's thread is stuck. Only
// async-signal-safe calls: the stuck thread may hold stdio's or malloc's lock.
void* endAtTheBound(void*) {
    timespec left{ofEndingBoundSeconds, 0};
    while (nanosleep(&left, &left) != 0) {
    }
    (void)!write(STDERR_FILENO, lines.bound, static_cast<size_t>(lines.boundLength));
    if (boundStatus == OF_STATUS_AS_REQUESTED)
        endBySignal(endingSignal != 0 ? endingSignal : SIGTERM);
    _exit(boundStatus);
}

// A driver that goes on after a fault (Mesa, with the reply to a request the server refused
// left unfilled) may crash on the way out: that ends the process too, with its status.
extern "C" void onCrashWhileEnding(int) {
    (void)!write(STDERR_FILENO, lines.crash, static_cast<size_t>(lines.crashLength));
    if (boundStatus == OF_STATUS_AS_REQUESTED)
        endBySignal(endingSignal != 0 ? endingSignal : SIGTERM);
    _exit(boundStatus);
}

// Not in the sanitizer build, whose own reports of a crash are what it is for.
void catchCrashes() {
#if !defined(SANITIZED_BUILD)
    struct sigaction action {};
    action.sa_handler = onCrashWhileEnding;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(number, &action, nullptr);
#endif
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
    endBySignal(endingSignal);
}

// Signals stay the loop's thread's to take.
void ofBoundEnding(int status) {
    static bool bounded = false;
    if (bounded)
        return;
    bounded = true;
    boundStatus = status;
    lines = ofMakeEndingLines();
    catchCrashes();
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t guard;
    pthread_create(&guard, &attributes, endAtTheBound, nullptr);
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

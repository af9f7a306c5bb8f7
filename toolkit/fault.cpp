#include "fault.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "process.h"
#include "window.h"

namespace {

bool failing = false;
bool displayLost = false;

void sayList(const char* format, va_list args) {
    char message[640];
    std::vsnprintf(message, sizeof message, format, args);
    std::fprintf(stderr, "%s: %s\n", ofProgramName(), message);
}

} // namespace

void ofSay(const char* format, ...) {
    va_list args;
    va_start(args, format);
    sayList(format, args);
    va_end(args);
}

void ofFail(const char* format, ...) {
    failing = true;
    va_list args;
    va_start(args, format);
    sayList(format, args);
    va_end(args);
    std::exit(1);
}

bool ofFailing() {
    return failing;
}

void ofLoseDisplay(const char* format, ...) {
    // A second break met while the app's exit runs.
    if (displayLost)
        std::_Exit(1);
    displayLost = true;
    va_list args;
    va_start(args, format);
    sayList(format, args);
    va_end(args);
    ofExitApp();
    std::fflush(stdout);
    std::_Exit(1);
}

bool ofDisplayLost() {
    return displayLost;
}

void ofEndAtOnce() {
    ofExitApp();
    std::fflush(nullptr);
    ofEndAsRequested();
}

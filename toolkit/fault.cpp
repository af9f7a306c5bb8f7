#include "fault.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "process.h"

namespace {

bool faulted = false;

void sayList(const char* format, va_list args) {
    char message[640];
    std::vsnprintf(message, sizeof message, format, args);
    std::fprintf(stderr, "%s: %s\n", ofProgramName(), message);
}

void faultList(const char* format, va_list args) {
    if (faulted)
        return;
    faulted = true;
    sayList(format, args);
    // The program is ending from here on, though the loop may be a while noticing: a driver
    // that carries on after a refused request can take long over it.
    ofBoundEnding(1);
}

} // namespace

void ofSay(const char* format, ...) {
    va_list args;
    va_start(args, format);
    sayList(format, args);
    va_end(args);
}

void ofFault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    faultList(format, args);
    va_end(args);
}

void ofFail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    faultList(format, args);
    va_end(args);
    std::exit(1);
}

bool ofFaulted() {
    return faulted;
}

#pragma once

// What the program says of a fault, on every platform: one line on stderr,
// "<program>: <message>". This only records and says; the core ends the program (window.h),
// so that nothing here runs exit handling from inside a window system's callback.

#define OF_PRINTF_LIKE __attribute__((format(printf, 1, 2)))

// Says "<program>: <message>" on stderr, the message printf-style, and carries on.
void ofSay(const char* format, ...) OF_PRINTF_LIKE;

// Records a fault and says it, then returns: safe inside any callback of a window system. The
// core's loop ends the program, status 1, as soon as the platform call that met it returns;
// the ending's bound (process.h) runs from here on. Only the first fault is said: those that
// follow from it need no line of their own.
void ofFault(const char* format, ...) OF_PRINTF_LIKE;

// Records and says it as ofFault does, then ends the program with status 1 at once. Only for
// code that no window system's callback is on the stack of: setup.
[[noreturn]] void ofFail(const char* format, ...) OF_PRINTF_LIKE;

// Whether a fault has been met and said.
bool ofFaulted();

#pragma once

// How the program ends on a fault, on every platform: one line on stderr, "<program>: <message>",
// and status 1, never a crash or a hang.

#define OF_PRINTF_LIKE __attribute__((format(printf, 1, 2)))

// Says "<program>: <message>" on stderr, the message printf-style, and carries on.
void ofSay(const char* format, ...) OF_PRINTF_LIKE;

// Says it, and ends the program with status 1.
[[noreturn]] void ofFail(const char* format, ...) OF_PRINTF_LIKE;

// Whether the program is ending on a fault it has said: errors that follow from it need no
// line of their own.
bool ofFailing();

// The connection to the display broke. Exit handling at process end would reach the display
// through it, so this says so, runs the app's exit with the seam's calls and drawing turned away
// from the broken connection, and ends the process at once with status 1.
[[noreturn]] void ofLoseDisplay(const char* format, ...) OF_PRINTF_LIKE;
bool ofDisplayLost();

// A request from outside that cannot wait for the loop's next turn (the session ending on
// Windows, which ends the process as soon as it is answered): the app's exit, then the ending
// the request asks for.
[[noreturn]] void ofEndAtOnce();

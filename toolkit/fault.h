#pragma once

#include "graphics.h"

// What the Linux windows share on the way out of a fault: the one line said on stderr, and
// what they draw with once the display has gone.

const char* faultProgramName();

// Says "<program>: <message>" on stderr, the message printf-style, and ends the program with
// status 1.
[[noreturn]] void faultFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether the program is ending on a fault it has said: errors that follow from it need no
// line of their own.
bool faultFailing();

// Draws nothing: the renderer once the display has gone, so that the app's exit handling
// makes no call through the broken connection.
ofRenderer& faultLostRenderer();

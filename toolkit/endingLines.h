#pragma once

// What the ending's bound (process.h's ofBoundEnding) says on every platform when it ends the
// process itself. Made as the program decides to end, while stdio is surely free: the bound
// then writes them with the system's own calls, from wherever the loop's thread is stuck.

constexpr int ofEndingBoundSeconds = 5;

struct ofEndingLines {
    char bound[200]; // exit handling did not finish within the bound
    int boundLength = 0;
    char crash[200]; // a library crashed while the program was ending
    int crashLength = 0;
};

ofEndingLines ofMakeEndingLines();

/*
 * Formats both messages into fixed buffers and pairs each with the byte count to write.
 */
#include "endingLines.h"

#include <algorithm>
#include <cstdio>

#include "process.h"

namespace {

// snprintf returns the length it wanted, or a negative value on error: for a 200-byte buffer, 250
// becomes 199, the characters kept before the terminator, and -1 becomes 0.
template <size_t size> int clamped(int length, const char (&)[size]) {
    return std::clamp(length, 0, static_cast<int>(size) - 1);
}

} // namespace

ofEndingLines ofMakeEndingLines() {
    ofEndingLines lines;
    lines.boundLength =
        clamped(std::snprintf(lines.bound, sizeof lines.bound,
                              "%s: exit handling did not finish within %d s; ended without it\n",
                              ofProgramName(), ofEndingBoundSeconds),
                lines.bound);
    lines.crashLength = clamped(
        std::snprintf(lines.crash, sizeof lines.crash,
                      "%s: a library crashed while the program was ending; ended without it\n",
                      ofProgramName()),
        lines.crash);
    return lines;
}

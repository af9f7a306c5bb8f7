// Pointer motions on absolute deadlines, for the wake-up bench's senders (the X one in the
// driver, kwinFakeInput on KWin): a circle around a point, one motion every 1/rate s, each
// sent at its own deadline so that a late one does not push the rest back.
#pragma once

#include <cmath>
#include <cstdint>
#include <ctime>
#include <sys/prctl.h>

namespace motion {

// Motions a turn: steps of 1.57 pixels on a circle of radius 60, so that every motion lands on
// another whole pixel, as an X server drops a motion to where the pointer already is. So the
// pointer turns faster the higher the rate: 33 turns a second at 8000 Hz.
constexpr int stepsPerTurn = 240;
constexpr double radius = 60;

struct Sent {
    long motions = 0;
    // Deadlines already a period past when the sender got to them: left out rather than sent
    // in a burst, so that what was sent is what the rate says, or less, and never more.
    long skipped = 0;
};

inline std::int64_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Sends motions from startNs until endNs (CLOCK_MONOTONIC) through send(x, y), on the calling
// thread, whose timer slack it takes away.
template <typename Send>
Sent circle(double rate, std::int64_t startNs, std::int64_t endNs, int cx, int cy, Send send) {
    // The kernel's default slack of 50 us, and the wake-up's own latency, would make the sender
    // late by a whole period now and then at 8000 Hz.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const double periodNs = 1e9 / rate;
    Sent sent;
    for (long i = 0;; ++i) {
        const std::int64_t deadline = startNs + std::llround(static_cast<double>(i) * periodNs);
        if (deadline >= endNs)
            break;
        const timespec at{static_cast<time_t>(deadline / 1000000000),
                          static_cast<long>(deadline % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
        }
        if (static_cast<double>(now() - deadline) >= periodNs) {
            ++sent.skipped;
            continue;
        }
        const double angle = 2 * M_PI * static_cast<double>(i % stepsPerTurn) / stepsPerTurn;
        send(cx + static_cast<int>(std::lround(radius * std::cos(angle))),
             cy + static_cast<int>(std::lround(radius * std::sin(angle))));
        ++sent.motions;
    }
    return sent;
}

} // namespace motion

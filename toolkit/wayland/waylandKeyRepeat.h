#pragma once

#include <chrono>
#include <cstdint>

// When a held key repeats. The compositor leaves key repeat to its clients: a key that repeats
// does so from its delay after the press, at its rate, until it is released, another key that
// repeats is pressed, or the keyboard leaves. Plain times, so that it is tested without a
// compositor.
//
// The loop reads its events once a frame, so a press and its release are taken late, and
// together: the key events' own times keep the repeats where they fell between them, and each
// poll takes every repeat due by then, in order, however many a frame holds.
class WaylandKeyRepeat {
  public:
    using clock = std::chrono::steady_clock;

    // Per second (0 for none) and the delay before the first, in ms, as wl_keyboard gives them.
    void setRate(int perSecond, int delayMs);
    void press(uint32_t key, clock::time_point at);
    void release(uint32_t key);
    void stop() { held = false; }
    uint32_t key() const { return heldKey; }
    // How many repeats fall due by `now` since the last count. A loop held up for longer than a
    // frame could take (a hidden window waits a second for its events) repeats once and starts
    // over, rather than catching up in a burst.
    int due(clock::time_point now);

  private:
    // X's defaults until the compositor says otherwise.
    int rate = 25;
    clock::duration delay = std::chrono::milliseconds(660);
    bool held = false;
    uint32_t heldKey = 0;
    clock::time_point next{};
};

// The time a key event was stamped with, on the local clock: compositors stamp input in ms of
// CLOCK_MONOTONIC, as steady_clock is here, and the loop reads it up to a frame later. A stamp
// that is not within a second before now is of another clock, and taken as now.
WaylandKeyRepeat::clock::time_point waylandStampTime(uint32_t ms,
                                                     WaylandKeyRepeat::clock::time_point now);

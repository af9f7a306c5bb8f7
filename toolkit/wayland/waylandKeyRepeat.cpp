/*
 * Works out the repeats a held key owes from the time of its press and of each poll, with no timer
 * of its own. A press sets when the first is due, and due moves that time on as it counts.
 */
#include "waylandKeyRepeat.h"

#include <algorithm>

namespace {

constexpr WaylandKeyRepeat::clock::duration heldUpAfter = std::chrono::milliseconds(250);

} // namespace

void WaylandKeyRepeat::setRate(int perSecond, int delayMs) {
    rate = std::max(perSecond, 0);
    delay = std::chrono::milliseconds(std::max(delayMs, 0));
    if (rate == 0)
        held = false;
}

void WaylandKeyRepeat::press(uint32_t key, clock::time_point at) {
    if (rate == 0)
        return;
    held = true;
    heldKey = key;
    next = at + delay;
}

void WaylandKeyRepeat::release(uint32_t key) {
    if (held && key == heldKey)
        held = false;
}

int WaylandKeyRepeat::due(clock::time_point now) {
    if (!held || now < next)
        return 0;
    const clock::duration period = std::chrono::microseconds(1000000 / rate);
    if (now - next > heldUpAfter) {
        next = now + period;
        return 1;
    }
    int count = 0;
    // At a rate of 25 the period is 40 ms: polled 100 ms past next, this counts the repeats at 0,
    // 40 and 80 and leaves next at 120.
    for (; next <= now; next += period)
        ++count;
    return count;
}

WaylandKeyRepeat::clock::time_point waylandStampTime(uint32_t ms,
                                                     WaylandKeyRepeat::clock::time_point now) {
    const auto nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // Modulo 2^32, as the stamps wrap.
    const uint32_t ago = static_cast<uint32_t>(nowMs.count()) - ms;
    // A stamp slightly ahead of now wraps to a huge `ago`, and so is taken as now too.
    return ago < 1000 ? now - std::chrono::milliseconds(ago) : now;
}

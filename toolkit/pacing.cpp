#include "pacing.h"

void ofFramePacer::setTargetRate(double fps) {
    rate = fps > 0 ? fps : 0;
    // Rounded, not truncated: a period a tick short would slowly gain frames.
    period = rate > 0
                 ? std::chrono::round<clock::duration>(std::chrono::duration<double>(1.0 / rate))
                 : clock::duration{0};
}

bool ofFramePacer::isDue(clock::time_point now) const {
    return !started || period == clock::duration{0} || now >= deadline();
}

void ofFramePacer::frameBegun(clock::time_point now) {
    // Scheduled time, not the actual one: being woken a little late must not shift the
    // schedule.
    const clock::time_point scheduled = started && period > clock::duration{0} ? deadline() : now;
    lateness = now - scheduled;
    last = scheduled;
    started = true;
}

void ofFramePacer::frameEnded(clock::time_point now) {
    // A frame that ran past the next deadline would otherwise be followed by catch-up frames
    // drawn back to back; the schedule starts afresh from here instead.
    if (period > clock::duration{0} && now >= deadline())
        last = now;
}

void ofFramePacer::skipTo(clock::time_point now) {
    if (!started || period == clock::duration{0}) {
        last = now;
        started = true;
    } else if (now >= deadline()) {
        last += (now - last) / period * period;
    }
}

#pragma once

#include <chrono>

// Keeps frames to a target rate on a schedule of absolute deadlines, so wake-up latency
// never accumulates into drift. A frame that overruns the next deadline re-anchors the
// schedule instead of being followed by a burst of catch-up frames.
class ofFramePacer {
  public:
    using clock = std::chrono::steady_clock;

    // A rate of zero or less leaves frames unpaced. Takes effect from the next frame.
    void setTargetRate(double fps);
    double getTargetRate() const { return rate; }

    bool isDue(clock::time_point now) const;
    clock::time_point deadline() const { return last + period; }

    void frameBegun(clock::time_point now);
    void frameEnded(clock::time_point now);
    // A frame's turn that draws nothing, at now or later: the schedule moves on to the last of
    // its deadlines that has passed, keeping to the same grid, so that drawing starts again at
    // the next one.
    void skipTo(clock::time_point now);

    // How late the last frame began against its deadline.
    clock::duration lastLateness() const { return lateness; }

  private:
    double rate = 0;
    clock::duration period{0};
    clock::time_point last{};
    clock::duration lateness{0};
    bool started = false;
};

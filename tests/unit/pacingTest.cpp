#include <gtest/gtest.h>

#include <vector>

#include "pacing.h"

namespace {

using namespace std::chrono_literals;
using clock_type = ofFramePacer::clock;

// Drives a pacer the way the frame loop does, on a fake clock: wait for the deadline, wake
// a little late, begin, draw for a while, end.
class PacedLoop {
  public:
    explicit PacedLoop(double fps) { pacer.setTargetRate(fps); }

    // Draws one frame that takes `drawing`, and returns when it began.
    clock_type::time_point frame(clock_type::duration drawing = 1ms,
                                 clock_type::duration wakeLateness = 130us) {
        if (!pacer.isDue(now))
            now = pacer.deadline() + wakeLateness;
        EXPECT_TRUE(pacer.isDue(now));
        const auto begun = now;
        pacer.frameBegun(now);
        now += drawing;
        pacer.frameEnded(now);
        return begun;
    }

    ofFramePacer pacer;
    clock_type::time_point now{1s};
};

TEST(FramePacer, FirstFrameIsDueAtOnceAndTheNextOnePeriodAfterIt) {
    PacedLoop loop(50);
    EXPECT_TRUE(loop.pacer.isDue(loop.now));
    const auto first = loop.frame();
    EXPECT_EQ(loop.pacer.deadline(), first + 20ms);
    EXPECT_FALSE(loop.pacer.isDue(first + 20ms - 1ns));
    EXPECT_TRUE(loop.pacer.isDue(first + 20ms));
}

TEST(FramePacer, LateWakeUpsDoNotAccumulate) {
    PacedLoop loop(50);
    const auto first = loop.frame();
    for (int i = 1; i < 500; ++i)
        loop.frame(2ms, std::chrono::microseconds(100 + (i * 37) % 400));
    // 500 frames in exactly 10 s, however late each wake-up was.
    EXPECT_EQ(loop.pacer.deadline(), first + 10s);
    EXPECT_EQ(loop.pacer.lastLateness(), loop.now - 2ms - (first + 499 * 20ms));
}

TEST(FramePacer, PeriodIsRoundedToTheClock) {
    ofFramePacer pacer;
    pacer.setTargetRate(60);
    pacer.frameBegun(clock_type::time_point{});
    EXPECT_EQ(pacer.deadline().time_since_epoch(),
              std::chrono::round<clock_type::duration>(std::chrono::duration<double>(1.0 / 60)));
}

// One slow frame, then the normal period again: no burst of catch-up frames.
TEST(FramePacer, AnOverrunRestartsTheScheduleInsteadOfCatchingUp) {
    for (const auto slow : {21ms, 45ms, 70ms, 1000ms}) {
        SCOPED_TRACE(slow.count());
        PacedLoop loop(50);
        for (int i = 0; i < 5; ++i)
            loop.frame();
        const auto slowBegun = loop.frame(slow);
        const auto slowEnded = loop.now;
        EXPECT_FALSE(loop.pacer.isDue(slowEnded));
        EXPECT_EQ(loop.pacer.deadline(), slowEnded + 20ms);

        std::vector<clock_type::time_point> begins{slowBegun};
        for (int i = 0; i < 5; ++i)
            begins.push_back(loop.frame());
        EXPECT_GE(begins[1] - begins[0], slow + 20ms);
        for (size_t i = 2; i < begins.size(); ++i)
            EXPECT_EQ(begins[i] - begins[i - 1], 20ms) << "frame " << i << " after the slow one";
    }
}

// Stopped or starved for a while before the frame begins, rather than slow while drawing.
TEST(FramePacer, AWakeUpLaterThanAPeriodAlsoRestartsTheSchedule) {
    PacedLoop loop(50);
    loop.frame();
    const auto late = loop.frame(1ms, 300ms);
    EXPECT_EQ(loop.pacer.lastLateness(), 300ms);
    EXPECT_EQ(loop.frame() - late, 1ms + 20ms + 130us);
    const auto next = loop.frame();
    EXPECT_EQ(loop.frame() - next, 20ms);
}

// Turns that draw nothing, seconds apart, keep the frames' grid: the next is due at its next
// deadline, not at once.
TEST(FramePacer, SkippedFramesKeepTheSchedule) {
    ofFramePacer pacer;
    pacer.setTargetRate(50);
    const auto start = ofFramePacer::clock::time_point{} + 1s;
    pacer.frameBegun(start);
    pacer.frameEnded(start);
    pacer.skipTo(start + 1007ms);
    EXPECT_FALSE(pacer.isDue(start + 1019ms));
    EXPECT_EQ(pacer.deadline(), start + 1020ms);
    pacer.skipTo(start + 1010ms); // before its deadline: no turn passed
    EXPECT_EQ(pacer.deadline(), start + 1020ms);
}

TEST(FramePacer, ANewRateTakesEffectFromTheNextFrame) {
    PacedLoop loop(50);
    loop.frame();
    const auto begun = loop.frame();
    const auto scheduled = begun - loop.pacer.lastLateness();
    loop.pacer.setTargetRate(25);
    EXPECT_EQ(loop.pacer.getTargetRate(), 25);
    EXPECT_EQ(loop.pacer.deadline(), scheduled + 40ms);
    const auto slower = loop.frame();
    EXPECT_EQ(loop.frame() - slower, 40ms);
}

TEST(FramePacer, ARateOfZeroOrLessLeavesFramesUnpaced) {
    for (const double fps : {0.0, -5.0}) {
        PacedLoop loop(50);
        loop.frame();
        loop.pacer.setTargetRate(fps);
        EXPECT_EQ(loop.pacer.getTargetRate(), 0);
        EXPECT_TRUE(loop.pacer.isDue(loop.now));
        const auto unpaced = loop.frame();
        EXPECT_TRUE(loop.pacer.isDue(loop.now));

        // Paced again: one period after the last unpaced frame began.
        loop.pacer.setTargetRate(50);
        EXPECT_EQ(loop.pacer.deadline(), unpaced + 20ms);
        EXPECT_FALSE(loop.pacer.isDue(loop.now));
    }
}

} // namespace

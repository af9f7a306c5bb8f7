// The Wayland window's key, button and wheel tables and its choice of scale, checked against
// the numbers freeglut delivers on X, so that an app sees the same codes on both.

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "freeglutNumbers.h"
#include "input.h"
#include "wayland/waylandKeyRepeat.h"
#include "wayland/waylandKeys.h"
#include "wayland/waylandOutputs.h"

namespace {

using namespace wayland;

// GLUT numbers its special keys apart from characters, and the two overlap: its Left is 100, which
// is also 'd'. The added offset lets both kinds share one int.
int special(int glutKey) {
    return OF_KEY_SPECIAL + glutKey;
}

// Keysyms and the character xkbcommon makes of them under the modifiers in effect.
TEST(WaylandKeys, KeysGetTheirCharacterOrFreeglutsSpecialCode) {
    // A character up to Latin-1 is passed on as it is, whatever the keysym: Ctrl+a has the keysym
    // of a plain a but gives 1. With no character, the keysym picks the special code. Whatever has
    // neither gives 0, such as F13, AltGr or the euro sign at 0x20ac. So the main Delete key gives
    // 127 from its character, while keypad Delete with Num Lock off gives the special code.
    const struct {
        const char* name;
        uint32_t keysym, utf32;
        int key;
    } cases[] = {
        {"a", 0x61, 'a', 'a'},
        {"Shift+a", 0x41, 'A', 'A'},
        {"Ctrl+a", 0x61, 1, 1},
        {"Ctrl+[", 0x5b, 27, 27},
        {"Escape", 0xff1b, 27, OF_KEY_ESC},
        {"Return", 0xff0d, 13, 13},
        {"keypad Enter", 0xff8d, 13, 13},
        {"BackSpace", 0xff08, 8, 8},
        {"Tab", 0xff09, 9, 9},
        {"Delete, which has DEL", 0xffff, 127, 127},
        {"keypad 7, Num Lock on", 0xffb7, '7', '7'},
        {"e acute", 0xe9, 0xe9, 0xe9},
        {"euro sign, beyond Latin-1", 0x20ac, 0x20ac, 0},
        {"F1", 0xffbe, 0, special(freeglut::keyF1)},
        {"F12", 0xffc9, 0, special(freeglut::keyF12)},
        {"F13", 0xffca, 0, 0},
        {"Left", 0xff51, 0, special(freeglut::keyLeft)},
        {"keypad Left, Num Lock off", 0xff96, 0, special(freeglut::keyLeft)},
        {"Up", 0xff52, 0, special(freeglut::keyUp)},
        {"Right", 0xff53, 0, special(freeglut::keyRight)},
        {"Down", 0xff54, 0, special(freeglut::keyDown)},
        {"Page Up", 0xff55, 0, special(freeglut::keyPageUp)},
        {"keypad Page Down", 0xff9b, 0, special(freeglut::keyPageDown)},
        {"Home", 0xff50, 0, special(freeglut::keyHome)},
        {"keypad End", 0xff9c, 0, special(freeglut::keyEnd)},
        {"Insert", 0xff63, 0, special(freeglut::keyInsert)},
        {"Num Lock", 0xff7f, 0, special(freeglut::keyNumLock)},
        {"keypad 5, Num Lock off", 0xff9d, 0, special(freeglut::keyBegin)},
        {"keypad Delete, Num Lock off", 0xff9f, 0, special(freeglut::keyDelete)},
        {"left Shift", 0xffe1, 0, special(freeglut::keyShiftL)},
        {"right Shift", 0xffe2, 0, special(freeglut::keyShiftR)},
        {"left Ctrl", 0xffe3, 0, special(freeglut::keyCtrlL)},
        {"right Ctrl", 0xffe4, 0, special(freeglut::keyCtrlR)},
        {"left Alt", 0xffe9, 0, special(freeglut::keyAltL)},
        {"right Alt", 0xffea, 0, special(freeglut::keyAltR)},
        {"AltGr", 0xfe03, 0, 0},
        {"Super", 0xffeb, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(waylandKeyFor(c.keysym, c.utf32), c.key) << c.name;
}

TEST(WaylandKeys, ButtonsAreNumberedAsFreeglutNumbersThemOnX) {
    // The codes are Linux's, where right (0x111) comes before middle (0x112), while freeglut puts
    // middle before right, so the first three cannot be a plain subtraction. From 0x113 on, the
    // number is the offset from 0x110 plus 4, to leave 3 to 6 to the wheel: 0x113 gives 3 + 4 = 7.
    // Codes outside the mouse range give -1.
    const struct {
        const char* name;
        uint32_t code;
        int button;
        bool drags;
    } cases[] = {
        {"left", 0x110, freeglut::leftButton, true},
        {"middle", 0x112, freeglut::middleButton, true},
        {"right", 0x111, freeglut::rightButton, true},
        // X's buttons 8 and 9, after the wheel's four.
        {"side (back)", 0x113, 7, false},
        {"extra (forward)", 0x114, 8, false},
        {"forward", 0x115, 9, false},
        {"back", 0x116, 10, false},
        {"task", 0x117, 11, false},
        {"joystick trigger", 0x120, -1, false},
        {"a key code", 30, -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(waylandButtonFor(c.code), c.button) << c.name;
        // Takes the converted number, not the code, so it also has to answer false for -1.
        EXPECT_EQ(waylandButtonDrags(waylandButtonFor(c.code)), c.drags) << c.name;
    }
}

TEST(WaylandKeys, WheelNotchesAreButtonsThreeToSix) {
    // Only the sign and the axis choose the button: 2 notches down give button 4, just as one
    // would.
    EXPECT_EQ(waylandWheelButton(axisVertical, -1), 3); // away from the user
    EXPECT_EQ(waylandWheelButton(axisVertical, 2), 4);  // toward
    EXPECT_EQ(waylandWheelButton(axisHorizontal, -1), 5);
    EXPECT_EQ(waylandWheelButton(axisHorizontal, 1), 6);
}

// Each pointer frame's events on one axis, and the notches that frame makes.
struct Frame {
    // The defaults let a touchpad frame be written with its values alone, as in {{6}}.
    Frame(std::vector<double> v, std::vector<int> d = {}, std::vector<int> v120 = {},
          bool s = false)
        : values(std::move(v)), discrete(std::move(d)), value120(std::move(v120)), stop(s) {}
    std::vector<double> values;
    std::vector<int> discrete;
    std::vector<int> value120;
    bool stop;
};

TEST(WaylandKeys, WheelFramesMakeWholeNotchesFromTheirMostExactValue) {
    // When a frame says the same motion several ways, value120 counts before discrete steps, and
    // those before plain values. A notch is 120, 1 or 15 in these three. Fractions carry over to
    // later frames: 6 + 6 + 6 = 18 makes a notch and leaves 3, which the -3 then takes back to 0
    // without a notch. The sign is kept, so -7.5 twice makes -1.
    const struct {
        const char* name;
        std::vector<Frame> frames;
        std::vector<int> notches;
    } cases[] = {
        {"a notch, counted once however it is said", {{{15}, {1}, {120}}}, {1}},
        {"two notches back at once", {{{-30}, {-2}, {}}}, {-2}},
        {"discrete steps over a value that says otherwise", {{{10}, {1}, {}}}, {1}},
        {"value120 in thirds", {{{5}, {}, {40}}, {{5}, {}, {40}}, {{5}, {}, {40}}}, {0, 0, 1}},
        {"value120 back and forth", {{{}, {}, {60}}, {{}, {}, {-60}}, {{}, {}, {120}}}, {0, 0, 1}},
        {"a touchpad's continuous scroll", {{{6}}, {{6}}, {{6}}, {{-3}}}, {0, 0, 1, 0}},
        {"fifteen units back", {{{-7.5}}, {{-7.5}}}, {0, -1}},
        {"a stop drops the fraction", {{{10}, {}, {}, true}, {{10}}}, {0, 0}},
        {"continuous and then a wheel", {{{10}}, {{15}, {1}}}, {0, 1}},
    };
    for (const auto& c : cases) {
        // A new wheel for each case, since the fraction it keeps would otherwise leak into the
        // next one.
        WaylandWheel wheel;
        std::vector<int> notches;
        for (const Frame& frame : c.frames) {
            for (const double v : frame.values)
                wheel.value(v);
            for (const int d : frame.discrete)
                wheel.discrete(d);
            for (const int v : frame.value120)
                wheel.value120(v);
            // Asked once, after all of the frame's events are in, because the most exact value may
            // come last.
            notches.push_back(wheel.notches());
            // Reset comes after the count, so the stopping frame still gives its own notches. In
            // the case with a stop, the 10 left over is dropped; kept, it would make 20 with the
            // next frame and so a notch.
            if (frame.stop)
                wheel.reset();
        }
        EXPECT_EQ(notches, c.notches) << c.name;
    }
}

// A held key's repeats as the loop takes them: presses and releases as their stamps place them,
// counts at each poll, at times in ms from the first press.
TEST(WaylandKeyRepeat, RepeatsFallDueAfterTheDelayAtTheRateAndEachPollTakesAllDueByThen) {
    enum Kind { press, release, poll };
    struct Step {
        Kind kind;
        int ms;
        uint32_t key = 1;
        int repeats = 0; // due at a poll, or before a press or release, as the seat takes them
    };
    // A rate of 25 means one repeat each 40 ms, the first after the delay: 600, 640, 680 and so
    // on. At a rate of 100 the period is 10 ms, so a poll at 520 takes those of 510 and 520. After
    // a long hold-up the missed ones are not made up: the poll at 2000 gives 1 where 35 were due,
    // and the next falls at 2040. A new key counts its delay from its own press, 500 + 600 = 1100.
    const struct {
        const char* name;
        int rate, delay;
        std::vector<Step> steps;
    } cases[] = {
        {"none before the delay, then one each period",
         25,
         600,
         {{press, 0}, {poll, 599}, {poll, 600, 1, 1}, {poll, 639}, {poll, 640, 1, 1}}},
        {"a rate above the frame rate: every repeat due by a poll, at that poll",
         100,
         500,
         {{press, 0}, {poll, 500, 1, 1}, {poll, 520, 1, 2}, {poll, 540, 1, 2}}},
        {"a release read with the poll after it: the repeats before it, then none",
         25,
         600,
         {{press, 0}, {poll, 620, 1, 1}, {release, 700, 1, 2}, {poll, 720}, {poll, 2000}}},
        {"a press and its release in one frame, held shorter than the delay",
         25,
         600,
         {{press, 0}, {release, 15}, {poll, 20}, {poll, 700}}},
        {"a loop held up for a second repeats once and starts over",
         25,
         600,
         {{press, 0}, {poll, 600, 1, 1}, {poll, 2000, 1, 1}, {poll, 2039}, {poll, 2040, 1, 1}}},
        {"another key's release leaves it repeating",
         25,
         600,
         {{press, 0}, {release, 100, 2}, {poll, 600, 1, 1}}},
        {"a press of another key starts over from it",
         25,
         600,
         {{press, 0}, {press, 500, 2}, {poll, 600}, {poll, 1100, 2, 1}}},
        {"a rate of 0: no repeats", 0, 600, {{press, 0}, {poll, 5000}}},
    };
    const WaylandKeyRepeat::clock::time_point start{std::chrono::hours(1)};
    for (const auto& c : cases) {
        WaylandKeyRepeat repeat;
        repeat.setRate(c.rate, c.delay);
        for (const Step& step : c.steps) {
            const auto at = start + std::chrono::milliseconds(step.ms);
            const std::string where = std::string(c.name) + ", at " + std::to_string(step.ms);
            // Asked before the press or release is applied, since what fell due up to then belongs
            // to the key held before. In the release at 700 these are the repeats of 640 and 680.
            // Asking also uses the repeats up, so it is done once for each step.
            EXPECT_EQ(repeat.due(at), step.repeats) << where;
            // The key means something only when a repeat is due. A step may name another key than
            // the held one, such as the release of key 2 while key 1 is down.
            if (step.repeats > 0) {
                EXPECT_EQ(repeat.key(), step.key) << where;
            }
            if (step.kind == press)
                repeat.press(step.key, at);
            else if (step.kind == release)
                repeat.release(step.key);
        }
    }
}

TEST(WaylandKeyRepeat, AStampWithinASecondBeforeNowIsWhenTheKeyWentOtherwiseNow) {
    using std::chrono::milliseconds;
    // Stamps are ms of the same clock, modulo 2^32.
    const WaylandKeyRepeat::clock::time_point now{milliseconds((1ll << 32) + 3)};
    // The clock stands 3 ms past a wrap of the 32-bit stamps, so now has the stamp 3. The unsigned
    // subtraction 3u - 15u wraps to a large number that still means 15 ms ago, and 0xfffffffe is 2
    // before the wrap, 5 ms ago. A stamp ahead of now looks almost a whole wrap old, so it falls
    // outside the second and now is used instead.
    const struct {
        const char* name;
        uint32_t stamp;
        WaylandKeyRepeat::clock::time_point at;
    } cases[] = {
        {"a frame ago", 3u - 15u, now - milliseconds(15)},
        {"now", 3, now},
        {"across the stamps' wrap", 0xfffffffeu, now - milliseconds(5)},
        {"ahead of now", 8, now},
        {"two seconds ago", 3u - 2000u, now},
        {"from another clock", 123456, now},
    };
    // Compared as tick counts, so that a failure prints plain numbers.
    for (const auto& c : cases)
        EXPECT_EQ(waylandStampTime(c.stamp, now).time_since_epoch().count(),
                  c.at.time_since_epoch().count())
            << c.name;
}

TEST(WaylandOutputs, TheBufferScaleIsTheLargestOfTheOutputsTheWindowIsOn) {
    int a = 0, b = 0, c = 0; // their addresses name the outputs
    WaylandOutputs outputs;
    EXPECT_EQ(outputs.scale(), 1) << "before it is on any";
    // An output is added before its scale is set or the window enters it; entering one that was
    // not added is tried further down.
    outputs.add(&a);
    outputs.add(&b);
    outputs.setScale(&a, 1);
    outputs.setScale(&b, 2);
    outputs.enter(&a);
    EXPECT_EQ(outputs.scale(), 1);
    // The window is now on both at once, so the larger scale, 2, counts.
    outputs.enter(&b);
    EXPECT_EQ(outputs.scale(), 2) << "across two outputs";
    outputs.leave(&b);
    EXPECT_EQ(outputs.scale(), 1) << "left the larger";
    // The change comes while the window is on this output, and must show without entering it
    // again.
    outputs.setScale(&a, 3);
    EXPECT_EQ(outputs.scale(), 3) << "its output's scale changed";
    outputs.leave(&a);
    EXPECT_EQ(outputs.scale(), 3) << "on none: kept while hidden";
    // This output has not been added yet, so the scale stays at the 3 kept from before.
    outputs.enter(&c);
    EXPECT_EQ(outputs.scale(), 3) << "an output the registry never announced counts for nothing";
    outputs.enter(&b);
    // Removed without a leave, so removal itself has to take the window off it. If it still
    // counted, the scale at the next check would be 2.
    outputs.remove(&b);
    outputs.add(&c);
    // Entered again now that it is added. No scale was set for it, so it counts as 1, and this
    // replaces the 3 that was kept while the window was on none.
    outputs.enter(&c);
    EXPECT_EQ(outputs.scale(), 1) << "the output it was on went away, and it entered another";
    outputs.setScale(&c, 0);
    EXPECT_EQ(outputs.scale(), 1) << "a scale below 1 is taken as 1";
}

} // namespace

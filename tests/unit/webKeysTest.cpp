// The browser window's key, button and wheel tables, checked against the numbers freeglut
// delivers on Linux, so that an app sees the same codes in a page.

#include <gtest/gtest.h>

#include "freeglutNumbers.h"
#include "input.h"
#include "web/webKeys.h"

namespace {

int special(int glutKey) {
    return OF_KEY_SPECIAL + glutKey;
}

TEST(WebKeys, KeysGetTheCodesLinuxGives) {
    const struct {
        const char *key, *code;
        bool ctrl;
        int expected;
    } cases[] = {
        {"F1", "F1", false, special(freeglut::keyF1)},
        {"F10", "F10", false, special(freeglut::keyF10)},
        {"F12", "F12", false, special(freeglut::keyF12)},
        {"ArrowLeft", "ArrowLeft", false, special(freeglut::keyLeft)},
        {"ArrowDown", "ArrowDown", false, special(freeglut::keyDown)},
        {"PageUp", "PageUp", false, special(freeglut::keyPageUp)},
        {"End", "Numpad1", false, special(freeglut::keyEnd)}, // keypad, Num Lock off
        {"Insert", "Insert", false, special(freeglut::keyInsert)},
        {"NumLock", "NumLock", false, special(freeglut::keyNumLock)},
        {"Clear", "Numpad5", false, special(freeglut::keyBegin)},
        // X gives the Delete key a character, DEL, and the keypad's none.
        {"Delete", "Delete", false, 127},
        {"Delete", "NumpadDecimal", false, special(freeglut::keyDelete)},
        {"Shift", "ShiftLeft", false, special(freeglut::keyShiftL)},
        {"Shift", "ShiftRight", false, special(freeglut::keyShiftR)},
        {"Control", "ControlRight", true, special(freeglut::keyCtrlR)},
        {"Alt", "AltLeft", false, special(freeglut::keyAltL)},
        {"Escape", "Escape", false, OF_KEY_ESC},
        {"Enter", "NumpadEnter", false, 13},
        {"Backspace", "Backspace", false, 8},
        {"Tab", "Tab", false, 9},
        {"a", "KeyA", false, 'a'},
        {"A", "KeyA", false, 'A'},
        {" ", "Space", false, ' '},
        {"7", "Numpad7", false, '7'},
        {"\xC3\xA9", "Digit2", false, 0xE9}, // é, Latin-1
        {"\xC3\xBF", "KeyY", false, 0xFF},
        // X turns Ctrl with a letter into its control character; Ctrl-[ is Escape there too.
        {"a", "KeyA", true, 1},
        {"Z", "KeyZ", true, 26},
        {"[", "BracketLeft", true, OF_KEY_ESC},
        {"1", "Digit1", true, '1'},
        // No code on Linux either.
        {"\xE2\x82\xAC", "KeyE", false, 0}, // €, beyond Latin-1
        {"Dead", "BracketRight", false, 0},
        {"F13", "F13", false, 0},
        {"Meta", "MetaLeft", false, 0},
        {"Unidentified", "", false, 0},
        {"", "", false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webKeyFor(c.key, c.code, c.ctrl), c.expected) << c.key << " " << c.code;
}

TEST(WebKeys, ButtonsAreNumberedAsFreeglutNumbersThemOnLinux) {
    EXPECT_EQ(webButtonFor(0), freeglut::leftButton);
    EXPECT_EQ(webButtonFor(1), freeglut::middleButton);
    EXPECT_EQ(webButtonFor(2), freeglut::rightButton);
    EXPECT_EQ(webButtonFor(3), 7); // back: X's 8
    EXPECT_EQ(webButtonFor(4), 8); // forward: X's 9
    EXPECT_EQ(webButtonFor(5), -1);
    EXPECT_EQ(webButtonFor(-1), -1);
}

TEST(WebKeys, EachBrowsersWheelNotchIsOnePress) {
    const struct {
        const char* browser;
        double delta;
        int mode;
        bool horizontal;
        int button;
    } cases[] = {
        {"Chromium on Linux, away", -53, WebWheel::pixels, false, 3},
        {"Chromium on Linux, toward", 53, WebWheel::pixels, false, 4},
        {"Chromium elsewhere", 100, WebWheel::pixels, false, 4},
        {"Chromium, a fast spin", -300, WebWheel::pixels, false, 3},
        {"Firefox", -3, WebWheel::lines, false, 3},
        {"Firefox, toward", 3, WebWheel::lines, false, 4},
        {"pages", 1, WebWheel::pages, false, 4},
        {"tilted left", -53, WebWheel::pixels, true, 5},
        {"tilted right", 3, WebWheel::lines, true, 6},
    };
    for (const auto& c : cases) {
        WebWheel wheel;
        EXPECT_EQ(wheel.button(c.delta, c.mode, c.horizontal), c.button) << c.browser;
    }
}

TEST(WebKeys, SmallWheelStepsAddUpAndTurningBackStartsAfresh) {
    WebWheel wheel;
    EXPECT_EQ(wheel.button(20, WebWheel::pixels, false), 0);
    EXPECT_EQ(wheel.button(20, WebWheel::pixels, false), 0);
    EXPECT_EQ(wheel.button(20, WebWheel::pixels, false), 4);
    EXPECT_EQ(wheel.button(20, WebWheel::pixels, false), 0); // nothing left over
    // Back the other way: the 20 toward does not cancel the first steps away.
    EXPECT_EQ(wheel.button(-40, WebWheel::pixels, false), 0);
    EXPECT_EQ(wheel.button(-10, WebWheel::pixels, false), 3);
    EXPECT_EQ(wheel.button(0, WebWheel::pixels, false), 0);
}

} // namespace

// The Windows window's key and button tables, checked against the numbers freeglut delivers
// on Linux, so that an app sees the same codes on both.

#include <gtest/gtest.h>
#include <vector>

#include "freeglutNumbers.h"
#include "input.h"
#include "win32/win32Keys.h"

namespace {

using namespace win32;

// Both Shift rows below share vkShift and an extended flag of false, so the scan code is all that
// tells left from right.
constexpr unsigned scanLShift = 0x2A;

// freeglut's number moved up by OF_KEY_SPECIAL, the form in which win32KeyFor is expected to
// return a key that has no character. Plain Delete is expected as a bare 127 because it does have
// one.
int special(int glutKey) {
    return OF_KEY_SPECIAL + glutKey;
}

TEST(Win32Keys, KeysWithoutACharacterGetFreeglutsSpecialCodes) {
    const struct {
        const char* name;
        // The VK_LSHIFT to VK_RMENU rows carry scan code 0, so there the virtual key has to settle
        // the side: 0xA1 must give the right Shift with neither a scan code nor the extended flag
        // to help.
        unsigned virtualKey, scanCode;
        // Decides between rows that are otherwise alike: 0x2E with 0x53 is 127 when set and
        // keyDelete when not, and with vkControl or vkMenu it picks the right key over the left.
        // Home gives the same code either way.
        bool extended;
        // 0 where win32KeyFor must give no code; for A, Escape and Enter that keeps one press from
        // being reported twice, here and as a character.
        int key;
    } cases[] = {
        {"F1", 0x70, 0x3B, false, special(freeglut::keyF1)},
        {"F5", 0x74, 0x3F, false, special(freeglut::keyF5)},
        {"F12", 0x7B, 0x58, false, special(freeglut::keyF12)},
        {"Left", 0x25, 0x4B, true, special(freeglut::keyLeft)},
        {"Up", 0x26, 0x48, true, special(freeglut::keyUp)},
        {"Right", 0x27, 0x4D, true, special(freeglut::keyRight)},
        {"Down", 0x28, 0x50, true, special(freeglut::keyDown)},
        {"Page Up", 0x21, 0x49, true, special(freeglut::keyPageUp)},
        {"Page Down", 0x22, 0x51, true, special(freeglut::keyPageDown)},
        {"Home", 0x24, 0x47, true, special(freeglut::keyHome)},
        {"keypad Home, Num Lock off", 0x24, 0x47, false, special(freeglut::keyHome)},
        {"End", 0x23, 0x4F, true, special(freeglut::keyEnd)},
        {"Insert", 0x2D, 0x52, true, special(freeglut::keyInsert)},
        {"Num Lock", 0x90, 0x45, true, special(freeglut::keyNumLock)},
        {"keypad 5, Num Lock off", 0x0C, 0x4C, false, special(freeglut::keyBegin)},
        // X gives the Delete key a character, DEL, and the keypad's none.
        {"Delete", 0x2E, 0x53, true, 127},
        {"keypad Delete, Num Lock off", 0x2E, 0x53, false, special(freeglut::keyDelete)},
        {"left Shift", vkShift, scanLShift, false, special(freeglut::keyShiftL)},
        {"right Shift", vkShift, scanRShift, false, special(freeglut::keyShiftR)},
        {"left Ctrl", vkControl, 0x1D, false, special(freeglut::keyCtrlL)},
        {"right Ctrl", vkControl, 0x1D, true, special(freeglut::keyCtrlR)},
        {"left Alt", vkMenu, 0x38, false, special(freeglut::keyAltL)},
        {"right Alt", vkMenu, 0x38, true, special(freeglut::keyAltR)},
        {"VK_LSHIFT", 0xA0, 0, false, special(freeglut::keyShiftL)},
        {"VK_RSHIFT", 0xA1, 0, false, special(freeglut::keyShiftR)},
        {"VK_LCONTROL", 0xA2, 0, false, special(freeglut::keyCtrlL)},
        {"VK_RCONTROL", 0xA3, 0, true, special(freeglut::keyCtrlR)},
        {"VK_LMENU", 0xA4, 0, false, special(freeglut::keyAltL)},
        {"VK_RMENU", 0xA5, 0, true, special(freeglut::keyAltR)},
        // Their characters come through WM_CHAR, or they have no code on Linux either.
        {"A", 0x41, 0x1E, false, 0},
        {"Escape", 0x1B, 0x01, false, 0},
        {"Enter", 0x0D, 0x1C, false, 0},
        {"keypad 7, Num Lock on", 0x67, 0x47, false, 0},
        {"F13", 0x7C, 0x64, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32KeyFor(c.virtualKey, c.scanCode, c.extended), c.key) << c.name;
}

// The edge lies between 0xFF, which passes unchanged, and 0x100, which becomes 0. Control
// characters pass too, so 1 stays 1. 0xD83D is half of a UTF-16 pair and no character by itself,
// so it gives 0 as well.
TEST(Win32Keys, CharactersAreLatin1) {
    const struct {
        unsigned character;
        int key;
    } cases[] = {{'a', 'a'},   {'A', 'A'}, {27, OF_KEY_ESC}, {13, 13},    {1, 1},     {0xE9, 0xE9},
                 {0xFF, 0xFF}, {0, 0},     {0x100, 0},       {0x20AC, 0}, {0xD83D, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(win32KeyForChar(c.character), c.key) << std::hex << c.character;
}

TEST(Win32Keys, ButtonsAreNumberedAsFreeglutNumbersThemOnLinux) {
    const struct {
        const char* name;
        // xButton matters only for the extra buttons, which share their messages: 0x020B with 1 is
        // button 7, with 2 is button 8, and with 3 is no button, -1.
        unsigned message, xButton;
        int button;
        bool down;
    } cases[] = {
        {"left down", 0x0201, 0, freeglut::leftButton, true},
        {"left up", 0x0202, 0, freeglut::leftButton, false},
        {"middle down", 0x0207, 0, freeglut::middleButton, true},
        {"middle up", 0x0208, 0, freeglut::middleButton, false},
        {"right down", 0x0204, 0, freeglut::rightButton, true},
        {"right up", 0x0205, 0, freeglut::rightButton, false},
        // X's buttons 8 and 9, back and forward.
        {"back down", 0x020B, 1, 7, true},
        {"back up", 0x020C, 1, 7, false},
        {"forward down", 0x020B, 2, 8, true},
        {"forward up", 0x020C, 2, 8, false},
        {"unknown extra button", 0x020B, 3, -1, false},
        {"motion", 0x0200, 0, -1, false},
    };
    for (const auto& c : cases) {
        const Win32Button b = win32ButtonFor(c.message, c.xButton);
        EXPECT_EQ(b.button, c.button) << c.name;
        // Where no button is expected, down has no meaning, so the false in those rows is not
        // compared.
        if (c.button >= 0) {
            EXPECT_EQ(b.down, c.down) << c.name;
        }
    }
}

// The sign of the count picks the button and its size does not: -2 still gives 4, not a different
// number.
TEST(Win32Keys, WheelNotchesAreButtonsThreeToSix) {
    EXPECT_EQ(win32WheelButton(false, 1), 3);  // away from the user
    EXPECT_EQ(win32WheelButton(false, -2), 4); // toward
    EXPECT_EQ(win32WheelButton(true, -1), 5);  // tilted left
    EXPECT_EQ(win32WheelButton(true, 1), 6);   // right
}

// Smooth wheels send fractions of a notch, which add up to whole ones.
TEST(Win32Keys, WheelDeltasAddUpToWholeNotches) {
    const struct {
        const char* name;
        // Each delta has its result at the same index. In the last case 180 gives one notch and
        // keeps 60, which the next 60 fills up to 120 for the second.
        std::vector<int> deltas, notches;
    } cases[] = {
        {"one notch", {120}, {1}},
        {"two back at once", {-240}, {-2}},
        {"thirds", {40, 40, 40, 40}, {0, 0, 1, 0}},
        {"back and forth", {60, -60, 120}, {0, 0, 1}},
        {"quarters back", {-30, -30, -30, -30}, {0, 0, 0, -1}},
        {"a notch and a half, then the rest", {180, 60}, {1, 1}},
    };
    for (const auto& c : cases) {
        // A new wheel for each case, since it keeps the unfinished part of a notch between calls:
        // the thirds end with 40 left over, which would otherwise leak into the next case.
        Win32Wheel wheel;
        std::vector<int> notches;
        for (const int delta : c.deltas)
            notches.push_back(wheel.notches(delta));
        // Comparing the whole list checks when a notch is reported as well as how many there are.
        EXPECT_EQ(notches, c.notches) << c.name;
    }
}

} // namespace

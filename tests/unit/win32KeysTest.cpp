// The Windows window's key and button tables, checked against the numbers freeglut delivers
// on Linux, so that an app sees the same codes on both.

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <vector>

#include "input.h"
#include "win32/win32Keys.h"

namespace {

using namespace win32;

// Left and right Shift share a virtual key and neither is extended, so the scan code is what tells
// them apart.
constexpr unsigned scanLShift = 0x2A;

// Moves freeglut's special keys out of the range of characters; GLUT_KEY_F1 alone would be 1,
// which is also Ctrl with a.
int special(int glutKey) {
    return OF_KEY_SPECIAL + glutKey;
}

TEST(Win32Keys, KeysWithoutACharacterGetFreeglutsSpecialCodes) {
    // The virtual key alone does not settle the code. The extended flag separates the Delete key
    // (127) from the keypad's, and right Ctrl and Alt from left, while Shift needs the scan code.
    // The virtual keys from 0xA0 to 0xA5 already name a side and must work with a scan code of 0.
    // A result of 0 means there is no special code to send, which keeps a key such as A from being
    // reported twice, here and as a character.
    const struct {
        const char* name;
        unsigned virtualKey, scanCode;
        bool extended;
        int key;
    } cases[] = {
        {"F1", 0x70, 0x3B, false, special(GLUT_KEY_F1)},
        {"F5", 0x74, 0x3F, false, special(GLUT_KEY_F5)},
        {"F12", 0x7B, 0x58, false, special(GLUT_KEY_F12)},
        {"Left", 0x25, 0x4B, true, special(GLUT_KEY_LEFT)},
        {"Up", 0x26, 0x48, true, special(GLUT_KEY_UP)},
        {"Right", 0x27, 0x4D, true, special(GLUT_KEY_RIGHT)},
        {"Down", 0x28, 0x50, true, special(GLUT_KEY_DOWN)},
        {"Page Up", 0x21, 0x49, true, special(GLUT_KEY_PAGE_UP)},
        {"Page Down", 0x22, 0x51, true, special(GLUT_KEY_PAGE_DOWN)},
        {"Home", 0x24, 0x47, true, special(GLUT_KEY_HOME)},
        {"keypad Home, Num Lock off", 0x24, 0x47, false, special(GLUT_KEY_HOME)},
        {"End", 0x23, 0x4F, true, special(GLUT_KEY_END)},
        {"Insert", 0x2D, 0x52, true, special(GLUT_KEY_INSERT)},
        {"Num Lock", 0x90, 0x45, true, special(GLUT_KEY_NUM_LOCK)},
        {"keypad 5, Num Lock off", 0x0C, 0x4C, false, special(GLUT_KEY_BEGIN)},
        // X gives the Delete key a character, DEL, and the keypad's none.
        {"Delete", 0x2E, 0x53, true, 127},
        {"keypad Delete, Num Lock off", 0x2E, 0x53, false, special(GLUT_KEY_DELETE)},
        {"left Shift", vkShift, scanLShift, false, special(GLUT_KEY_SHIFT_L)},
        {"right Shift", vkShift, scanRShift, false, special(GLUT_KEY_SHIFT_R)},
        {"left Ctrl", vkControl, 0x1D, false, special(GLUT_KEY_CTRL_L)},
        {"right Ctrl", vkControl, 0x1D, true, special(GLUT_KEY_CTRL_R)},
        {"left Alt", vkMenu, 0x38, false, special(GLUT_KEY_ALT_L)},
        {"right Alt", vkMenu, 0x38, true, special(GLUT_KEY_ALT_R)},
        {"VK_LSHIFT", 0xA0, 0, false, special(GLUT_KEY_SHIFT_L)},
        {"VK_RSHIFT", 0xA1, 0, false, special(GLUT_KEY_SHIFT_R)},
        {"VK_LCONTROL", 0xA2, 0, false, special(GLUT_KEY_CTRL_L)},
        {"VK_RCONTROL", 0xA3, 0, true, special(GLUT_KEY_CTRL_R)},
        {"VK_LMENU", 0xA4, 0, false, special(GLUT_KEY_ALT_L)},
        {"VK_RMENU", 0xA5, 0, true, special(GLUT_KEY_ALT_R)},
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

TEST(Win32Keys, CharactersAreLatin1) {
    // Values above 0xFF give 0 instead of being cut to a byte: 0x20AC would otherwise turn into
    // 0xAC, another character. 0xD83D is a UTF-16 surrogate, half of a character, and is dropped
    // the same way.
    const struct {
        unsigned character;
        int key;
    } cases[] = {{'a', 'a'},   {'A', 'A'}, {27, OF_KEY_ESC}, {13, 13},    {1, 1},     {0xE9, 0xE9},
                 {0xFF, 0xFF}, {0, 0},     {0x100, 0},       {0x20AC, 0}, {0xD83D, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(win32KeyForChar(c.character), c.key) << std::hex << c.character;
}

TEST(Win32Keys, ButtonsAreNumberedAsFreeglutNumbersThemOnLinux) {
    // Both extra buttons share one pair of messages, so xButton tells back (1) from forward (2),
    // and another value gives -1. They become 7 and 8 because 3 to 6 are taken by the wheel.
    const struct {
        const char* name;
        unsigned message, xButton;
        int button;
        bool down;
    } cases[] = {
        {"left down", 0x0201, 0, GLUT_LEFT_BUTTON, true},
        {"left up", 0x0202, 0, GLUT_LEFT_BUTTON, false},
        {"middle down", 0x0207, 0, GLUT_MIDDLE_BUTTON, true},
        {"middle up", 0x0208, 0, GLUT_MIDDLE_BUTTON, false},
        {"right down", 0x0204, 0, GLUT_RIGHT_BUTTON, true},
        {"right up", 0x0205, 0, GLUT_RIGHT_BUTTON, false},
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
        // For a message that is no known button the direction means nothing, so it is left
        // unchecked.
        if (c.button >= 0) {
            EXPECT_EQ(b.down, c.down) << c.name;
        }
    }
}

TEST(Win32Keys, WheelNotchesAreButtonsThreeToSix) {
    // On the vertical axis the sign is the reverse of Wayland's: here a positive count is away
    // from the user, yet both give button 3. The horizontal signs agree.
    EXPECT_EQ(win32WheelButton(false, 1), 3);  // away from the user
    // Two notches still give one button number; the size of the count plays no part in the choice.
    EXPECT_EQ(win32WheelButton(false, -2), 4); // toward
    EXPECT_EQ(win32WheelButton(true, -1), 5);  // tilted left
    EXPECT_EQ(win32WheelButton(true, 1), 6);   // right
}

// Smooth wheels send fractions of a notch, which add up to whole ones.
TEST(Win32Keys, WheelDeltasAddUpToWholeNotches) {
    // A notch is a delta of 120 and the remainder is carried: 180 gives one notch and leaves 60,
    // and the next 60 completes the second. Four thirds of 40 give a notch at the third and keep
    // 40. Negative sums must round toward zero: rounding down would turn the first -30 into a
    // whole notch back, where 0 is expected until the sum reaches -120.
    const struct {
        const char* name;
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
        // The remainder lives in the wheel, so a shared one would let a case such as the thirds,
        // which ends with 40 left, spill into the next.
        Win32Wheel wheel;
        std::vector<int> notches;
        // Every delta adds an entry, zeros included, so a notch that comes one event early or late
        // fails the comparison.
        for (const int delta : c.deltas)
            notches.push_back(wheel.notches(delta));
        EXPECT_EQ(notches, c.notches) << c.name;
    }
}

} // namespace

#pragma once

// Windows' key, button and wheel codes turned into the numbers freeglut delivers on Linux, so
// that an app sees the same keys and buttons on both. Plain numbers with no <windows.h>, so
// that the tables are tested on any platform; win32Window.cpp checks them against the SDK's
// names when it is compiled.

namespace win32 {

// Virtual-key codes.
constexpr unsigned vkClear = 0x0C; // keypad 5 with Num Lock off
constexpr unsigned vkShift = 0x10;
constexpr unsigned vkControl = 0x11;
constexpr unsigned vkMenu = 0x12; // Alt
constexpr unsigned vkPrior = 0x21;
constexpr unsigned vkNext = 0x22;
constexpr unsigned vkEnd = 0x23;
constexpr unsigned vkHome = 0x24;
constexpr unsigned vkLeft = 0x25;
constexpr unsigned vkUp = 0x26;
constexpr unsigned vkRight = 0x27;
constexpr unsigned vkDown = 0x28;
constexpr unsigned vkInsert = 0x2D;
constexpr unsigned vkDelete = 0x2E;
constexpr unsigned vkF1 = 0x70;
constexpr unsigned vkF12 = 0x7B;
constexpr unsigned vkNumLock = 0x90;
constexpr unsigned vkLShift = 0xA0;
constexpr unsigned vkRShift = 0xA1;
constexpr unsigned vkLControl = 0xA2;
constexpr unsigned vkRControl = 0xA3;
constexpr unsigned vkLMenu = 0xA4;
constexpr unsigned vkRMenu = 0xA5;

// Set-1 scan code of the right Shift key, the only way to tell it from the left one.
constexpr unsigned scanRShift = 0x36;

// Mouse messages.
constexpr unsigned wmLButtonDown = 0x0201;
constexpr unsigned wmLButtonUp = 0x0202;
constexpr unsigned wmRButtonDown = 0x0204;
constexpr unsigned wmRButtonUp = 0x0205;
constexpr unsigned wmMButtonDown = 0x0207;
constexpr unsigned wmMButtonUp = 0x0208;
constexpr unsigned wmXButtonDown = 0x020B;
constexpr unsigned wmXButtonUp = 0x020C;
constexpr unsigned xButton1 = 1;
constexpr unsigned xButton2 = 2;
constexpr int wheelDelta = 120; // one notch

} // namespace win32

// The toolkit's key code for a key going down or up (WM_KEYDOWN, WM_SYSKEYDOWN and their
// ups), from its virtual-key code and lParam's scan code (bits 16-23) and extended flag (bit
// 24); 0 when the key has no code of its own, its character coming through WM_CHAR instead.
int win32KeyFor(unsigned virtualKey, unsigned scanCode, bool extended);

// The toolkit's key code for a WM_CHAR character (a UTF-16 unit), 0 for none. Like freeglut's
// on Linux, characters are Latin-1: those beyond it have no code.
int win32KeyForChar(unsigned character);

// GLUT's number for the button of a button message, with the high word of its wParam for the
// extra buttons; -1 for any other message.
struct Win32Button {
    int button;
    bool down;
};
Win32Button win32ButtonFor(unsigned message, unsigned xButton);

// Wheel notches as freeglut delivers them on Linux: each one a press and a release of an
// OF_MOUSE_WHEEL button (input.h). Deltas of less than a notch, from smooth wheels, add
// up until they make one.
class Win32Wheel {
  public:
    // Whole notches that this delta completes, signed as the delta.
    int notches(int delta);

  private:
    int rest = 0;
};
int win32WheelButton(bool horizontal, int notch);

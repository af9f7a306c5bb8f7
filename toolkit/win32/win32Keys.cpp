#include "win32Keys.h"

#include "glutKeys.h"
#include "input.h"

using namespace win32;

namespace {

int special(int glutKey) {
    return OF_KEY_SPECIAL + glutKey;
}

} // namespace

int win32KeyFor(unsigned virtualKey, unsigned scanCode, bool extended) {
    if (virtualKey >= vkF1 && virtualKey <= vkF12)
        return special(glutF1 + static_cast<int>(virtualKey - vkF1));
    switch (virtualKey) {
    case vkLeft:
        return special(glutLeft);
    case vkUp:
        return special(glutUp);
    case vkRight:
        return special(glutRight);
    case vkDown:
        return special(glutDown);
    case vkPrior:
        return special(glutPageUp);
    case vkNext:
        return special(glutPageDown);
    case vkHome:
        return special(glutHome);
    case vkEnd:
        return special(glutEnd);
    case vkInsert:
        return special(glutInsert);
    case vkNumLock:
        return special(glutNumLock);
    case vkClear:
        return special(glutBegin);
    // On Linux the Delete key has a character, DEL, which Windows does not send; the keypad's
    // Delete, with Num Lock off, has none.
    case vkDelete:
        return extended ? 127 : special(glutDelete);
    // Windows names the side of Shift by scan code only, of Ctrl and Alt by the extended flag.
    case vkShift:
        return special(scanCode == scanRShift ? glutShiftR : glutShiftL);
    case vkLShift:
        return special(glutShiftL);
    case vkRShift:
        return special(glutShiftR);
    case vkControl:
        return special(extended ? glutCtrlR : glutCtrlL);
    case vkLControl:
        return special(glutCtrlL);
    case vkRControl:
        return special(glutCtrlR);
    case vkMenu:
        return special(extended ? glutAltR : glutAltL);
    case vkLMenu:
        return special(glutAltL);
    case vkRMenu:
        return special(glutAltR);
    default:
        return 0;
    }
}

int win32KeyForChar(unsigned character) {
    return character > 0 && character < 256 ? static_cast<int>(character) : 0;
}

Win32Button win32ButtonFor(unsigned message, unsigned xButton) {
    switch (message) {
    case wmLButtonDown:
        return {0, true};
    case wmLButtonUp:
        return {0, false};
    case wmMButtonDown:
        return {1, true};
    case wmMButtonUp:
        return {1, false};
    case wmRButtonDown:
        return {2, true};
    case wmRButtonUp:
        return {2, false};
    // Linux's back and forward buttons are X's 8 and 9, which freeglut numbers 7 and 8.
    case wmXButtonDown:
    case wmXButtonUp: {
        const bool down = message == wmXButtonDown;
        if (xButton == xButton1)
            return {7, down};
        if (xButton == xButton2)
            return {8, down};
        return {-1, false};
    }
    default:
        return {-1, false};
    }
}

int Win32Wheel::notches(int delta) {
    rest += delta;
    const int whole = rest / wheelDelta;
    rest -= whole * wheelDelta;
    return whole;
}

// A positive delta is the wheel turned away from the user, or tilted right.
int win32WheelButton(bool horizontal, int notch) {
    if (horizontal)
        return notch > 0 ? OF_MOUSE_WHEEL_RIGHT : OF_MOUSE_WHEEL_LEFT;
    return notch > 0 ? OF_MOUSE_WHEEL_UP : OF_MOUSE_WHEEL_DOWN;
}

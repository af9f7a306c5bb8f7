/*
 * Turns Wayland's key, button and wheel values into the toolkit's numbers. WaylandWheel gathers
 * what a pointer frame carries, and notches closes the frame: it counts one of the three sources,
 * keeps the fraction left over and clears the pending values.
 */
#include "waylandKeys.h"

#include <cmath>

#include "input.h"
#include "linux/keysyms.h"

using namespace wayland;

int waylandKeyFor(uint32_t keysym, uint32_t utf32) {
    return linuxKeyOfKeysym(keysym, utf32);
}

int waylandButtonFor(uint32_t code) {
    switch (code) {
    case btnLeft:
        return 0;
    case btnMiddle:
        return 1;
    case btnRight:
        return 2;
    default:
        // X numbers the rest from 8 on, after the wheel's four, and freeglut counts from 0.
        if (code >= btnSide && code <= btnTask)
            return 7 + static_cast<int>(code - btnSide);
        return -1;
    }
}

bool waylandButtonDrags(int button) {
    return button >= 0 && button <= 2;
}

int WaylandWheel::notches() {
    int whole = 0;
    // The sources describe the same scroll, so adding them would count a notch twice. A rest of
    // 100 and 60 more make 160: one notch, with 40 kept.
    if (haveValue120) {
        rest120 += pendingValue120;
        whole = rest120 / value120PerNotch;
        rest120 -= whole * value120PerNotch;
    } else if (haveDiscrete) {
        whole = pendingDiscrete;
    } else {
        restUnits += pendingValue;
        // Truncation goes toward zero in both directions: -20 units are -1 notch and leave -5.
        whole = static_cast<int>(std::trunc(restUnits / axisUnitsPerNotch));
        restUnits -= whole * axisUnitsPerNotch;
    }
    pendingValue = 0;
    pendingDiscrete = 0;
    pendingValue120 = 0;
    haveDiscrete = false;
    haveValue120 = false;
    return whole;
}

void WaylandWheel::reset() {
    restUnits = 0;
    rest120 = 0;
}

// Wayland's axes grow downward and rightward: a wheel turned toward the user scrolls down.
int waylandWheelButton(int axis, int notch) {
    if (axis == axisHorizontal)
        return notch > 0 ? OF_MOUSE_WHEEL_RIGHT : OF_MOUSE_WHEEL_LEFT;
    return notch > 0 ? OF_MOUSE_WHEEL_DOWN : OF_MOUSE_WHEEL_UP;
}

#pragma once

// Wayland's keys, buttons and wheel turned into the numbers freeglut delivers on X, so that an
// app sees the same keys and buttons on both. Plain numbers (X keysyms, which xkbcommon shares,
// and Linux input codes), so that the tables are tested without a compositor.

#include <cstdint>

namespace wayland {

// Linux input event codes of the pointer's buttons.
constexpr uint32_t btnLeft = 0x110;
constexpr uint32_t btnRight = 0x111;
constexpr uint32_t btnMiddle = 0x112;
constexpr uint32_t btnSide = 0x113;
constexpr uint32_t btnTask = 0x117;

// wl_pointer's axis and a notch of a wheel in wl_fixed units, as libinput and the compositors
// scale them, and in value120 steps.
constexpr int axisVertical = 0;
constexpr int axisHorizontal = 1;
constexpr double axisUnitsPerNotch = 15;
constexpr int value120PerNotch = 120;

} // namespace wayland

// The toolkit's key code for a key going down or up, from its keysym and the character
// xkbcommon makes of it with the modifiers in effect (Ctrl included, so Ctrl+A is 1); 0 when
// it has no code on X either. As freeglut's, characters are Latin-1, and a key with a character
// is that character.
int waylandKeyFor(uint32_t keysym, uint32_t utf32);

// GLUT's number for a pointer button as X numbers it less one: left, middle, right 0, 1, 2;
// side, extra (back, forward), forward, back, task 7 to 11; -1 for one X does not number.
int waylandButtonFor(uint32_t code);
// Whether a held button makes pointer motion a drag, as X's button masks do for these three.
bool waylandButtonDrags(int button);

// Wheel notches on one axis, as freeglut delivers them on X: each one a press and a release
// of its OF_MOUSE_WHEEL button (input.h). A pointer frame may carry a continuous value, a
// discrete count (wl_pointer 5 to 7) and a value in 120ths of a notch (8 on); the most exact
// one it carries counts. Fractions of a notch, from smooth wheels and touchpads, add up until
// they make one.
class WaylandWheel {
  public:
    void value(double units) { pendingValue += units; }
    void discrete(int steps) {
        pendingDiscrete += steps;
        haveDiscrete = true;
    }
    void value120(int steps) {
        pendingValue120 += steps;
        haveValue120 = true;
    }
    // Ends the frame: whole notches it completes, signed as the axis (positive is down or
    // right).
    int notches();
    // A scroll that stopped (axis_stop) or a pointer that left: a fraction left over is not
    // carried into the next one.
    void reset();

  private:
    double pendingValue = 0;
    int pendingDiscrete = 0;
    int pendingValue120 = 0;
    bool haveDiscrete = false;
    bool haveValue120 = false;
    double restUnits = 0;
    int rest120 = 0;
};
int waylandWheelButton(int axis, int notch);

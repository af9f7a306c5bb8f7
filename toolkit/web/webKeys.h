#pragma once

// The browser's keys, buttons and wheel turned into the numbers freeglut delivers on Linux, so
// that an app sees the same input in a page as on the desktop. Plain strings and numbers with
// no Emscripten header, so that the tables are tested on any platform.

// The toolkit's key code for a KeyboardEvent's key and code values (UTF-8), 0 for a key that
// has none. Characters are Latin-1, as freeglut's are; with Ctrl held, a letter is its control
// character, as X makes it.
int webKeyFor(const char* key, const char* code, bool ctrl);

// GLUT's number for a PointerEvent button, -1 for one it has no number for.
int webButtonFor(int domButton);

// Wheel notches as freeglut delivers them on Linux: each one a press and a release of an
// OF_MOUSE_WHEEL button (input.h). Browsers give a notch as 53 or 100 pixels or 3 lines,
// touchpads as many small pixel steps: each event gives at most one notch, small steps add up
// until they make one, and turning back starts afresh.
class WebWheel {
  public:
    enum Mode { pixels = 0, lines = 1, pages = 2 }; // WheelEvent.deltaMode
    // The button of the notch this delta completes, 0 for none.
    int button(double delta, int mode, bool horizontal);

  private:
    double rest = 0;
};

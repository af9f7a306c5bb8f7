#pragma once

// Key codes above the character range, for keys that have no character.
constexpr int OF_KEY_ESC = 27;
constexpr int OF_KEY_SPECIAL = 256; // plus the window system's code for the key

// The buttons a wheel's notches are delivered as, as freeglut numbers them.
constexpr int OF_MOUSE_WHEEL_UP = 3;
constexpr int OF_MOUSE_WHEEL_DOWN = 4;
constexpr int OF_MOUSE_WHEEL_LEFT = 5;
constexpr int OF_MOUSE_WHEEL_RIGHT = 6;

// A position in the desktop's units, from one a window system gives at `scale` device pixels a
// unit: the unit the point is in, as X gives it, so that a point just left of the window is -1.
// A point a hair below a whole unit (1/256, wl_fixed's resolution, or less) counts as that unit:
// compositors that scale by 1.5 send 99.996 for the 100 they mean.
int ofUnitsOf(double position, double scale = 1);

// Entry points through which a window hands its input to the current app.
// Pointer events before the first frame has been drawn are dropped.
void ofNotifyMouseMoved(int x, int y);
// The pointer came over the window at (x, y), which is not a motion: on X a window that
// appears under a still pointer gets none. A motion reported there before the pointer moves
// is dropped.
void ofNotifyPointerEntered(int x, int y);
void ofNotifyMouseDragged(int x, int y);
void ofNotifyMousePressed(int x, int y, int button);
void ofNotifyMouseReleased(int x, int y, int button);
// A touchscreen as X, Windows and browsers hand one to a program made for the mouse: the first
// finger down moves the pointer to where it lands (a motion, even where the pointer entered),
// then presses the left button there; its motion drags and its lift releases where it last was,
// leaving the pointer there. Other fingers are ignored while it is down. A cancelled touch (the
// compositor took it for a gesture) releases the finger with no further motion. Fingers are told
// apart by the window system's ids.
void ofNotifyTouchDown(int id, int x, int y);
void ofNotifyTouchMotion(int id, int x, int y);
void ofNotifyTouchUp(int id);
void ofNotifyTouchCancel();
// Notches of a wheel, each a press and a release of its OF_MOUSE_WHEEL button.
void ofNotifyWheel(int x, int y, int button, int notches);
void ofNotifyKeyPressed(int key);
void ofNotifyKeyReleased(int key);
// Stores the window's new size, then tells the app.
void ofNotifyWindowResized(int width, int height);
void ofNotifyWindowClosed();

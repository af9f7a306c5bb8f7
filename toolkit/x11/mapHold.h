#pragma once

struct _XDisplay;

// freeglut maps a window inside glutCreateWindow, at the size it was created at, and waits there
// until it sees the MapNotify. A window manager that finds a window too large for its work area
// maximises it then, and keeps it so when the app asks for its own size a moment later. So,
// while a hold lives, freeglut's XMapWindow maps nothing: it puts a MapNotify for the window back
// on the queue, which ends freeglut's wait, and the window is mapped later, once it has the size
// the app asked for. This keeps freeglut's window, its context and its
// events as they are; making the window by Xlib and GLX instead would take all of that over.
class X11MapHold {
  public:
    explicit X11MapHold(bool hold);
    ~X11MapHold();
    X11MapHold(const X11MapHold&) = delete;
    X11MapHold& operator=(const X11MapHold&) = delete;
};

// Maps the window for real.
void x11MapWindow(_XDisplay* display, unsigned long window);

#pragma once

#include <X11/Xlib.h>

// What a window manager, a task bar and a pager read off a window, set before it is first
// shown, as EWMH and ICCCM ask and whether or not a window manager runs: the process and the
// machine it runs on, the ping among its protocols, an empty UTF-8 title beside freeglut's
// empty WM_NAME, a normal window's type and the program's icon.
void ofSetXProperties(Display* connection, Window window);

#pragma once

#include <X11/Xlib.h>
#include <string_view>

#include "xAtoms.h"

// What a window manager, a task bar and a pager read off a window, set before it is first
// shown, as EWMH and ICCCM ask and whether or not a window manager runs: the process and the
// machine it runs on, an empty title (WM_NAME and UTF-8's _NET_WM_NAME) so that the window is
// named by its class, the class, the input hint, the protocols (the close button, the ping and,
// where the window has its counter, resize synchronisation), a normal window's type, full
// screen where it is asked for, the program's icon, and the launch it was started by (the
// launcher's startup ID, where it gave one: the window manager takes the launch's time from it).
void ofSetXProperties(Display* connection, Window window, const XAtoms& atoms, bool syncRequest,
                      bool fullScreen, std::string_view startupId);

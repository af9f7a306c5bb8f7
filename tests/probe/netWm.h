#pragma once

// What the tests ask of a window as a window manager would, by EWMH: its icons, and its answer
// to a ping.

#include <X11/Xlib.h>
#include <map>
#include <optional>
#include <vector>

#include "harness.h"

namespace e2e {

// Each picture of the window's _NET_WM_ICON by its width, its pixels as ARGB cardinals.
std::map<unsigned long, std::vector<unsigned long>> iconsOf(Display* dpy, Window window);

// Sends the window a _NET_WM_PING with the stamp and waits up to the timeout for it to come
// back on the root, where dpy must already hear SubstructureNotify; how long that took, or
// nothing if it did not come.
std::optional<Clock::duration> pingAnswer(Display* dpy, Window window, long stamp,
                                          Clock::duration timeout);

// What a task bar does to bring a minimised window back (_NET_ACTIVE_WINDOW, as a pager).
void activateWindow(Display* dpy, Window window);

} // namespace e2e

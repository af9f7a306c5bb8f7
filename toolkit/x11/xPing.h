#pragma once

#include <X11/Xlib.h>

// The window manager's ping (EWMH's _NET_WM_PING), which asks whether the program still runs.
// freeglut drops client messages it does not know, and may read one off the connection at any
// call that waits for a reply: so pings are taken as Xlib reads them, before any queue, and
// answered from the loop.
void ofTakeXPings(Display* connection, Window window);
bool ofXPingsPending();
// Sends each ping taken back to the root window, as EWMH says.
void ofAnswerXPings(Display* connection);

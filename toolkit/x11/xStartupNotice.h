#pragma once

#include <X11/Xlib.h>
#include <string_view>

#include "x11/xAtoms.h"

// Tells the launcher that started the program that it is up, as the startup-notification
// protocol asks: the message broadcast to the root in format-8 client messages, from a window
// of the program's own, an unmapped input-only one made for it and destroyed after. Those who
// listen (the launcher, the window manager's launch feedback) select PropertyChangeMask on the
// root.
void ofSendXStartupMessage(Display* connection, Window root, const XAtoms& atoms,
                           std::string_view message);

#pragma once

#include <X11/Xlib.h>

// Every atom the X window names, interned together in one round trip as it opens.
struct XAtoms {
    // The root's: the desktop's resources (its scale), work area and current desktop.
    Atom resourceManager = None, workArea = None, currentDesktop = None;
    // What a window manager asks of the window, and the counter it reads to resize in step.
    Atom protocols = None, deleteWindow = None, ping = None, syncRequest = None,
         syncRequestCounter = None;
    // Whether the window can be seen.
    Atom wmState = None, netWmState = None, netWmStateHidden = None;
    // What the window carries for a window manager before it is first mapped.
    Atom netWmStateFullscreen = None, netWmPid = None, netWmName = None, utf8String = None,
         netWmWindowType = None, netWmWindowTypeNormal = None, netWmIcon = None;
    // The launch the program was started by, and the message that ends its feedback.
    Atom netStartupId = None, netStartupInfoBegin = None, netStartupInfo = None;
};

XAtoms ofInternXAtoms(Display* connection);

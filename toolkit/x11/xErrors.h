#pragma once

#include <X11/Xlib.h>

// The program's one handler of X errors, and its one of a broken connection, set before the
// display is opened. An error the server sends is a fault, said in one line: Xlib may call the
// handler while it waits for a reply (a swap's, say), where nothing may call back into the
// connection, so the loop ends the program once the call that met it has returned. A broken
// connection is ofLoseDisplay.
void ofHandleXErrors();

// Around requests an error may answer without any fault of ours: those that may name a window
// another client may have destroyed, and the driver's entry points that may refuse what we ask
// (a context of some kind, a swap interval). Requests made before the trap are sent and their
// errors taken first; an error while it is set means "absent" and is no fault. Traps do not
// nest.
class XErrorTrap {
  public:
    explicit XErrorTrap(Display* connection);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether any request made since the trap was set has been refused; waits for the server's
    // answer to all of them, and ends the trap: a request made after it is no longer trapped.
    bool failed();

  private:
    Display* connection;
    bool open = true;
    bool refused = false;
};

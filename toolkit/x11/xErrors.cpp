#include "xErrors.h"

#include "baseWindow.h"
#include "fault.h"

namespace {

bool trapping = false;
bool trapped = false;

int onXError(Display* connection, XErrorEvent* event) {
    if (trapping) {
        trapped = true;
        return 0;
    }
    // Errors that follow from the first need no line of their own.
    if (ofFaulted())
        return 0;
    char text[128];
    XGetErrorText(connection, event->error_code, text, sizeof text);
    ofFault("the X server refused a request: %s (request %d.%d)", text, event->request_code,
            event->minor_code);
    return 0;
}

// Xlib ends the process if this returns.
int onDisplayLost(Display*) {
    ofLoseDisplay("lost the connection to the X display");
}

} // namespace

void ofHandleXErrors() {
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onDisplayLost);
}

XErrorTrap::XErrorTrap(Display* c) : connection(c) {
    XSync(connection, False);
    trapping = true;
    trapped = false;
}

// Answered already where failed() ended it.
XErrorTrap::~XErrorTrap() {
    if (open)
        XSync(connection, False);
    trapping = false;
    trapped = false;
}

bool XErrorTrap::failed() {
    if (open) {
        XSync(connection, False);
        refused = trapped;
        trapping = false;
        trapped = false;
        open = false;
    }
    return refused;
}

#pragma once

#include <X11/Xlib.h>

// Whether an X error names a resource of another client: a window that has gone by the time we
// read its property, or the check window that a window manager killed leaves named on the root.
// Such an error is no fault of ours; one about our window, about a resource we made or about
// none is.
//
// A client's ids share its connection's base, but the server hands a dead client's base to the
// next one: a stale id can fall in our range. Our ids are handed out in order, so those up to
// the last one taken as setup ends are ours; none are before it.
struct ofXOwnResources {
    unsigned long base = 0, mask = 0; // the connection's range
    unsigned long window = 0;
    unsigned long last = 0; // the last id taken in setup
};
bool ofXErrorIsOthers(int errorCode, unsigned long resource, const ofXOwnResources& own);

// Records what the connection owns once setup has made the window and its context.
void ofXClaimResources(Display* connection, Window window);
bool ofXErrorIsOthers(Display* connection, const XErrorEvent& error);

// A window manager that was killed leaves its check window named on the root; freeglut, which
// reads that window's property as it starts, takes the refusal for a fault of its own. A name
// that is stale is taken off, as the next window manager would overwrite it, under a grab so
// that one starting meanwhile keeps its own.
void ofXForgetStaleWindowManager(Display* connection);

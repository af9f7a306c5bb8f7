#include "xPing.h"

#include <vector>

#include "fault.h"

// Last: it defines min and max.
#include <X11/Xlibint.h>

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

WireToEvent toEvent = nullptr; // Xlib's own
Window pinged = 0;
Atom protocols = None, ping = None;
std::vector<XEvent> pending;

// Called by Xlib as it reads an event off the wire, with its lock held: it may not make a
// request, so a ping is only kept, and not queued.
Bool takePing(Display* connection, XEvent* event, xEvent* wire) {
    const Bool queued = toEvent(connection, event, wire);
    if (!queued || event->xclient.message_type != protocols || event->xclient.format != 32 ||
        static_cast<Atom>(event->xclient.data.l[0]) != ping || event->xclient.window != pinged)
        return queued;
    pending.push_back(*event);
    return False;
}

} // namespace

void ofTakeXPings(Display* connection, Window window) {
    pinged = window;
    protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    ping = XInternAtom(connection, "_NET_WM_PING", False);
    toEvent = XESetWireToEvent(connection, ClientMessage, takePing);
}

bool ofXPingsPending() {
    return !pending.empty();
}

// Not after a fault, when the program is ending and sends nothing more.
void ofAnswerXPings(Display* connection) {
    if (pending.empty() || ofFaulted())
        return;
    const Window root = DefaultRootWindow(connection);
    for (XEvent& answer : pending) {
        answer.xclient.window = root;
        XSendEvent(connection, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &answer);
    }
    pending.clear();
    XFlush(connection);
}

/*
 * Talks to windows by plain Xlib calls on the caller's connection and keeps no state between
 * calls. A ping goes to the window itself but its answer is looked for on the root, while
 * activation goes to the root for the window manager to act on.
 */
#include "netWm.h"

#include <X11/Xatom.h>

#include "titleBarIcon.h"

namespace e2e {

std::map<unsigned long, std::vector<unsigned long>> iconsOf(Display* dpy, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::map<unsigned long, std::vector<unsigned long>> icons;
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 22, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data)
        return icons;
    // Xlib hands format 32 data over as an array of unsigned long, even where a long has 64 bits,
    // so count is a number of longs, not of bytes.
    const auto* cardinals = reinterpret_cast<const unsigned long*>(data);
    icons = iconsIn(std::vector<unsigned long>(cardinals, cardinals + count));
    XFree(data);
    return icons;
}

std::optional<Clock::duration> pingAnswer(Display* dpy, Window window, long stamp,
                                          Clock::duration timeout) {
    const Window root = DefaultRootWindow(dpy);
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const Clock::time_point sent = Clock::now();
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XFlush(dpy);
    bool answered = false;
    pollUntil(
        [&] {
            XEvent reply;
            // Stamp and window must both match, so a late answer to an earlier ping is taken off
            // the queue and dropped, and the loop goes on to the next. Other types of event stay
            // queued for the caller.
            while (!answered && XCheckTypedWindowEvent(dpy, root, ClientMessage, &reply))
                answered = reply.xclient.message_type == protocols &&
                           static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                           reply.xclient.data.l[1] == stamp &&
                           static_cast<Window>(reply.xclient.data.l[2]) == window;
            return answered;
        },
        timeout);
    if (!answered)
        return std::nullopt;
    return Clock::now() - sent;
}

void activateWindow(Display* dpy, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    // A window manager selects these masks on the root, which is how the message reaches it.
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(dpy, False);
}

} // namespace e2e

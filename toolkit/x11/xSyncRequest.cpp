/*
 * Holds at most one serial and puts it on the XSync counter when its frame is out. request stores
 * it, configured marks it ready and swapped sets it, while unseen sets it without waiting. With no
 * counter request stores nothing, so the later steps do nothing.
 */
#include "xSyncRequest.h"

#include <X11/Xatom.h>

bool XSyncRequest::attach(Display* c, Window window, Atom counterProperty) {
    connection = c;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XSyncQueryExtension(connection, &eventBase, &errorBase) ||
        !XSyncInitialize(connection, &major, &minor))
        return false;
    XSyncValue zero;
    XSyncIntToValue(&zero, 0);
    counter = XSyncCreateCounter(connection, zero);
    if (counter == None)
        return false;
    // Xlib takes 32-bit items as longs.
    const unsigned long id = counter;
    XChangeProperty(connection, window, counterProperty, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    return true;
}

void XSyncRequest::request(const XClientMessageEvent& message, bool seen) {
    if (counter == None)
        return;
    // The low half in l[2], the high in l[3], each 32 bits in a long.
    const std::int64_t serial =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(message.data.l[3]) << 32) |
                                  (static_cast<std::uint64_t>(message.data.l[2]) & 0xffffffffu));
    if (!seen) {
        set(serial);
        return;
    }
    waiting = serial;
    // A configure taken before this request must not release its serial.
    configureTaken = false;
}

void XSyncRequest::configured() {
    // Stays false when no serial is waiting, so an earlier configure does not count for a later
    // request.
    configureTaken = waiting.has_value();
}

void XSyncRequest::swapped() {
    if (!waiting || !configureTaken)
        return;
    set(*waiting);
}

void XSyncRequest::unseen() {
    if (waiting)
        set(*waiting);
}

void XSyncRequest::set(std::int64_t serial) {
    waiting.reset();
    configureTaken = false;
    XSyncValue value;
    // Split back into halves: 4294967301 goes as low 5 and high 1.
    XSyncIntsToValue(&value, static_cast<unsigned>(serial & 0xffffffff),
                     static_cast<int>(serial >> 32));
    XSyncSetCounter(connection, counter, value);
    XFlush(connection);
}

/*
 * Folds the server's events for one window into flags that visible() combines. watch comes first,
 * since take compares events with the window and atoms it stores. Map and visibility events carry
 * their news with them, but a change to either state property is only announced, so its value is
 * then read back from the server.
 */
#include "xVisibility.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "xAtoms.h"

namespace {

// A property of the window as 32-bit items, or none when it is not set or not as it should be.
template <typename Use>
void readProperty(Display* connection, Window window, Atom property, Atom type, Use use) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone is not enough: the call also succeeds for a property that is unset or of
    // another type, which actualType and format reveal. At most 64 items are read.
    if (XGetWindowProperty(connection, window, property, 0, 64, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && actualType == type && format == 32)
        use(reinterpret_cast<const long*>(data), count);
    // Freed even when the property was refused, as Xlib may have allocated it all the same.
    if (data)
        XFree(data);
}

} // namespace

void XVisibility::watch(Display* c, Window w, const XAtoms& atoms) {
    connection = c;
    window = w;
    wmState = atoms.wmState;
    netWmState = atoms.netWmState;
    netWmStateHidden = atoms.netWmStateHidden;
}

void XVisibility::take(const XEvent& event) {
    if (event.xany.window != window)
        return;
    switch (event.type) {
    case MapNotify:
        mapped = true;
        break;
    case UnmapNotify:
        mapped = false;
        // Mapped again, it is seen until the server says it is covered.
        covered = false;
        break;
    case DestroyNotify:
        // Never cleared, as a destroyed window does not come back.
        gone = true;
        break;
    case VisibilityNotify:
        covered = event.xvisibility.state == VisibilityFullyObscured;
        break;
    case PropertyNotify:
        // A deleted property counts as not iconic, or not hidden below, without a request to the
        // server.
        if (event.xproperty.atom == wmState)
            iconic = event.xproperty.state == PropertyNewValue && iconicByWmState();
        else if (event.xproperty.atom == netWmState)
            hidden = event.xproperty.state == PropertyNewValue && hiddenByNetWmState();
        break;
    default:
        break;
    }
}

bool XVisibility::iconicByWmState() const {
    constexpr long iconicState = 3;
    bool iconicNow = false;
    readProperty(connection, window, wmState, wmState, [&](const long* items, unsigned long count) {
        // The property may be set yet empty, so the count is tested before the first item is read.
        iconicNow = count > 0 && items[0] == iconicState;
    });
    return iconicNow;
}

bool XVisibility::hiddenByNetWmState() const {
    bool hiddenNow = false;
    readProperty(connection, window, netWmState, XA_ATOM,
                 [&](const long* items, unsigned long count) {
                     // The states come as a list in no fixed order, so the whole of what was read
                     // is searched.
                     for (unsigned long i = 0; i < count; ++i)
                         hiddenNow |= static_cast<Atom>(items[i]) == netWmStateHidden;
                 });
    return hiddenNow;
}

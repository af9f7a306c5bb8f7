#include "xErrors.h"

#include <X11/Xatom.h>
#include <X11/Xlibint.h>

namespace {

ofXOwnResources claimed;
Display* claimer = nullptr;

} // namespace

bool ofXErrorIsOthers(int errorCode, unsigned long resource, const ofXOwnResources& own) {
    switch (errorCode) {
    case BadWindow:
    case BadPixmap:
    case BadCursor:
    case BadFont:
    case BadDrawable:
    case BadColor:
    case BadGC:
        break;
    default:
        return false;
    }
    if (resource == None || resource == own.window)
        return false;
    const bool inOurRange = (resource & ~own.mask) == own.base;
    return !inOurRange || resource > own.last;
}

void ofXClaimResources(Display* connection, Window window) {
    claimer = connection;
    claimed = {connection->resource_base, connection->resource_mask, window, XAllocID(connection)};
}

bool ofXErrorIsOthers(Display* connection, const XErrorEvent& error) {
    ofXOwnResources own = connection == claimer ? claimed : ofXOwnResources{};
    own.base = connection->resource_base;
    own.mask = connection->resource_mask;
    return ofXErrorIsOthers(error.error_code, error.resourceid, own);
}

void ofXForgetStaleWindowManager(Display* connection) {
    const Window root = DefaultRootWindow(connection);
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
    XGrabServer(connection);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1) {
        const Window named = *reinterpret_cast<const unsigned long*>(data);
        XWindowAttributes attributes;
        // The refusal, if the window is gone, is another client's: the error handler lets it be.
        if (!XGetWindowAttributes(connection, named, &attributes))
            XDeleteProperty(connection, root, check);
    }
    if (data)
        XFree(data);
    XUngrabServer(connection);
    XSync(connection, False);
}

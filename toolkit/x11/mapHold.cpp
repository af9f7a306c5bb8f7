/*
 * Puts the program's own XMapWindow in front of libX11's, answering with a made-up MapNotify
 * during a hold and passing the call on otherwise.
 */
#include "mapHold.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

bool holding = false;

int realMap(Display* display, Window window) {
    using Map = int (*)(Display*, Window);
    // RTLD_NEXT searches past this program's definition; a plain call to XMapWindow would come
    // back here.
    static const auto map = reinterpret_cast<Map>(dlsym(RTLD_NEXT, "XMapWindow"));
    return map ? map(display, window) : 0;
}

} // namespace

// Libraries' calls come here before libX11's: a program's own definitions come first.
extern "C" int XMapWindow(Display* display, Window window) {
    if (!holding)
        return realMap(display, window);
    XEvent mapped{};
    mapped.xmap.type = MapNotify;
    mapped.xmap.display = display;
    mapped.xmap.event = window;
    mapped.xmap.window = window;
    XPutBackEvent(display, &mapped);
    return 1;
}

// One flag, not a count: the first hold destroyed ends holding.
X11MapHold::X11MapHold(bool hold) {
    holding = hold;
}

X11MapHold::~X11MapHold() {
    holding = false;
}

void x11MapWindow(Display* display, Window window) {
    realMap(display, window);
}

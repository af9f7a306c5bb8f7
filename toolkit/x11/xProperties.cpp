#include "xProperties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <climits>
#include <unistd.h>
#include <vector>

#include "linux/programIcon.h"

namespace {

Atom atom(Display* connection, const char* name) {
    return XInternAtom(connection, name, False);
}

void setCardinals(Display* connection, Window window, const char* name,
                  const std::vector<unsigned long>& values) {
    // Xlib takes 32-bit items as longs.
    XChangeProperty(connection, window, atom(connection, name), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

// freeglut's WM_DELETE_WINDOW kept, the ping added.
void addPing(Display* connection, Window window) {
    Atom* protocols = nullptr;
    int count = 0;
    std::vector<Atom> wanted;
    if (XGetWMProtocols(connection, window, &protocols, &count)) {
        wanted.assign(protocols, protocols + count);
        XFree(protocols);
    }
    const Atom ping = atom(connection, "_NET_WM_PING");
    for (const Atom protocol : wanted)
        if (protocol == ping)
            return;
    wanted.push_back(ping);
    XSetWMProtocols(connection, window, wanted.data(), static_cast<int>(wanted.size()));
}

} // namespace

void ofSetXProperties(Display* connection, Window window) {
    setCardinals(connection, window, "_NET_WM_PID", {static_cast<unsigned long>(getpid())});

    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* names[] = {host};
        XTextProperty machine;
        if (XStringListToTextProperty(names, 1, &machine)) {
            XSetWMClientMachine(connection, window, &machine);
            XFree(machine.value);
        }
    }

    addPing(connection, window);

    XChangeProperty(connection, window, atom(connection, "_NET_WM_NAME"),
                    atom(connection, "UTF8_STRING"), 8, PropModeReplace, nullptr, 0);

    const Atom normal = atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(connection, window, atom(connection, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&normal), 1);

    setCardinals(connection, window, "_NET_WM_ICON",
                 std::vector<unsigned long>(ofProgramIcon, ofProgramIcon + ofProgramIconSize));
}

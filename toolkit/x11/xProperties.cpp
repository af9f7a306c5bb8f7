/*
 * Writes onto a window the properties that describe it to the window manager, through one public
 * function and three small helpers. Property values are put with PropModeReplace, so a list takes
 * the place of an earlier one instead of adding to it.
 */
#include "xProperties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cctype>
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "linux/programIcon.h"
#include "process.h"

namespace {

void setCardinals(Display* connection, Window window, Atom property,
                  const std::vector<unsigned long>& values) {
    // Xlib takes 32-bit items as longs.
    XChangeProperty(connection, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

// Atom is an unsigned long in Xlib, so the vector already has the layout that format 32 is read
// in. The length passed counts items, not bytes.
void setAtoms(Display* connection, Window window, Atom property, const std::vector<Atom>& values) {
    XChangeProperty(connection, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

// The program's name, and the same capitalised as its class, as ICCCM suggests.
void setClassHint(Display* connection, Window window) {
    std::string name = ofProgramName();
    std::string className = name;
    if (!className.empty())
        className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    // The hint borrows both strings' buffers, so name and className have to outlive the call
    // below.
    XClassHint hint{name.data(), className.data()};
    XSetClassHint(connection, window, &hint);
}

} // namespace

void ofSetXProperties(Display* connection, Window window, const XAtoms& atoms, bool syncRequest,
                      bool fullScreen, std::string_view startupId) {
    setCardinals(connection, window, atoms.netWmPid, {static_cast<unsigned long>(getpid())});

    // Zeroed, with one byte held back from gethostname, so that a name cut to fit still ends in a
    // null.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* names[] = {host};
        XTextProperty machine;
        if (XStringListToTextProperty(names, 1, &machine)) {
            XSetWMClientMachine(connection, window, &machine);
            // Xlib allocated the value in making the text property, so it is freed here, and only
            // where that succeeded.
            XFree(machine.value);
        }
    }

    XStoreName(connection, window, "");
    // No data and a length of 0 leave the property present but empty, which is not the same as
    // deleting it.
    XChangeProperty(connection, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    nullptr, 0);
    setClassHint(connection, window);

    XWMHints hints{};
    // The flags tell readers which fields count; the rest of the zeroed structure is ignored.
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(connection, window, &hints);

    std::vector<Atom> protocols = {atoms.deleteWindow, atoms.ping};
    if (syncRequest)
        protocols.push_back(atoms.syncRequest);
    XSetWMProtocols(connection, window, protocols.data(), static_cast<int>(protocols.size()));

    setAtoms(connection, window, atoms.netWmWindowType, {atoms.netWmWindowTypeNormal});
    // Read by the window manager as it maps the window; without one, the window is made the
    // screen's size at its origin.
    if (fullScreen)
        setAtoms(connection, window, atoms.netWmState, {atoms.netWmStateFullscreen});

    // The array is copied item by item into longs, the width Xlib reads for format 32. A 48 by 48
    // image would take 2 + 48 * 48 = 2306 items.
    setCardinals(connection, window, atoms.netWmIcon,
                 std::vector<unsigned long>(ofProgramIcon, ofProgramIcon + ofProgramIconSize));

    if (!startupId.empty())
        XChangeProperty(connection, window, atoms.netStartupId, atoms.utf8String, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(startupId.data()),
                        static_cast<int>(startupId.size()));
}

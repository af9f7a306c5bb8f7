/*
 * Interns a fixed table of atom names with a single XInternAtoms call and stores each reply in the
 * XAtoms field paired with its name. The names sent, the values returned and the table rows share
 * one index, which is what ties a reply to its field.
 */
#include "xAtoms.h"

#include <iterator>

XAtoms ofInternXAtoms(Display* connection) {
    XAtoms atoms;
    // A new atom needs a field in XAtoms and a row here; count and both arrays follow the table's
    // size.
    const struct {
        const char* name;
        Atom XAtoms::*atom;
    } table[] = {
        {"RESOURCE_MANAGER", &XAtoms::resourceManager},
        {"_NET_WORKAREA", &XAtoms::workArea},
        {"_NET_CURRENT_DESKTOP", &XAtoms::currentDesktop},
        {"WM_PROTOCOLS", &XAtoms::protocols},
        {"WM_DELETE_WINDOW", &XAtoms::deleteWindow},
        {"_NET_WM_PING", &XAtoms::ping},
        {"_NET_WM_SYNC_REQUEST", &XAtoms::syncRequest},
        {"_NET_WM_SYNC_REQUEST_COUNTER", &XAtoms::syncRequestCounter},
        {"WM_STATE", &XAtoms::wmState},
        {"_NET_WM_STATE", &XAtoms::netWmState},
        {"_NET_WM_STATE_HIDDEN", &XAtoms::netWmStateHidden},
        {"_NET_WM_STATE_FULLSCREEN", &XAtoms::netWmStateFullscreen},
        {"_NET_WM_PID", &XAtoms::netWmPid},
        {"_NET_WM_NAME", &XAtoms::netWmName},
        {"UTF8_STRING", &XAtoms::utf8String},
        {"_NET_WM_WINDOW_TYPE", &XAtoms::netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &XAtoms::netWmWindowTypeNormal},
        {"_NET_WM_ICON", &XAtoms::netWmIcon},
        {"_NET_STARTUP_ID", &XAtoms::netStartupId},
        {"_NET_STARTUP_INFO_BEGIN", &XAtoms::netStartupInfoBegin},
        {"_NET_STARTUP_INFO", &XAtoms::netStartupInfo},
    };
    constexpr int count = static_cast<int>(std::size(table));
    char* names[count];
    Atom values[count];
    for (int i = 0; i < count; ++i)
        names[i] = const_cast<char*>(table[i].name); // Xlib reads the names only
    // False has the server create names it doesn't know yet. If the call fails, every field keeps
    // its default None, with no partial result copied.
    if (!XInternAtoms(connection, names, count, False, values))
        return atoms;
    for (int i = 0; i < count; ++i)
        atoms.*table[i].atom = values[i];
    return atoms;
}

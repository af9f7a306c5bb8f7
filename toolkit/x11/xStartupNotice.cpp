/*
 * Cuts a message into pieces and sends them in order to the root as client messages, from a window
 * that lives just for the call.
 */
#include "xStartupNotice.h"

#include <algorithm>

#include "x11/startupMessage.h"

void ofSendXStartupMessage(Display* connection, Window root, const XAtoms& atoms,
                           std::string_view message) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window sender = XCreateWindow(connection, root, -100, -100, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    XEvent event{};
    XClientMessageEvent& piece = event.xclient;
    piece.type = ClientMessage;
    piece.display = connection;
    piece.window = sender;
    piece.format = 8;
    // The first piece goes out under the begin atom and later ones under the other, which marks
    // where a message starts.
    Atom type = atoms.netStartupInfoBegin;
    for (const ofStartupPiece& bytes : ofStartupPieces(message)) {
        piece.message_type = type;
        std::copy(bytes.begin(), bytes.end(), piece.data.b);
        XSendEvent(connection, root, False, PropertyChangeMask, &event);
        type = atoms.netStartupInfo;
    }
    // The server takes requests in order, so the window outlasts the sends.
    XDestroyWindow(connection, sender);
    XFlush(connection);
}

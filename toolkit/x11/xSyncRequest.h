#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#include <cstdint>
#include <optional>

// EWMH's resize synchronisation (_NET_WM_SYNC_REQUEST), by which a window manager resizes the
// window in step with its frames. The window names an XSync counter in
// _NET_WM_SYNC_REQUEST_COUNTER, and the protocol in WM_PROTOCOLS, before it is first mapped.
// A request carries a serial and comes just before a configure. The serial is set on the
// counter:
//   - once the configure that follows the request has been taken and then a frame, drawn at
//     that configure's size, has been swapped: at the end of that frame's swapBuffers;
//   - at once, as the request comes, while the window cannot be seen (no frame would come),
//     and when it stops being seen with a serial still waiting.
// A later request takes the place of one still waiting.
class XSyncRequest {
  public:
    // Makes the counter and names it on the window; false where the server has no XSync, and
    // the window then offers no protocol.
    bool attach(Display* connection, Window window, Atom counterProperty);
    // A _NET_WM_SYNC_REQUEST client message.
    void request(const XClientMessageEvent& message, bool seen);
    // A configure of the window: the serial waiting is for the next frame.
    void configured();
    // A frame was swapped.
    void swapped();
    // The window is not seen now: a serial waiting is answered.
    void unseen();

  private:
    void set(std::int64_t serial);

    Display* connection = nullptr;
    XSyncCounter counter = None;
    std::optional<std::int64_t> waiting;
    bool configureTaken = false;
};

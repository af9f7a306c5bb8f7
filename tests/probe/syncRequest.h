#pragma once

// EWMH's resize synchronisation seen from outside the program: the counter its window names,
// the request a window manager sends before a configure, and the requests another window
// manager sends, as the X server records them.

#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <cstdint>
#include <optional>
#include <string>

namespace e2e {

// The window's counter, the first of _NET_WM_SYNC_REQUEST_COUNTER; None where it names none.
XID syncCounterOf(Display* dpy, Window window);

// The counter's value now, or nothing if it cannot be read.
std::optional<std::int64_t> counterValue(Display* dpy, XID counter);

// What a window manager sends just before it configures the window.
void sendSyncRequest(Display* dpy, Window window, std::int64_t serial);

// Every _NET_WM_SYNC_REQUEST sent to the window by any client from now on: such a client
// message is sent with no event mask, so no other client hears it, but the RECORD extension
// sees the request that sends it.
class SyncRequestsSent {
  public:
    SyncRequestsSent(const std::string& displayName, Window window);
    ~SyncRequestsSent();
    SyncRequestsSent(const SyncRequestsSent&) = delete;
    SyncRequestsSent& operator=(const SyncRequestsSent&) = delete;

    // Takes in what the server has recorded so far.
    void read();
    int count() const { return count_; }
    // The serial of the last one, or 0 if none was sent.
    std::int64_t last() const { return last_; }

  private:
    static void recorded(XPointer self, XRecordInterceptData* data);

    Window window_;
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    Atom protocols_ = None;
    Atom request_ = None;
    int count_ = 0;
    std::int64_t last_ = 0;
};

} // namespace e2e
